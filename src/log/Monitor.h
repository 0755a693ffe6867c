#pragma once
// The diagnostic log: plain lines from every part of the program, kept in
// Events.log beside the program. Hidden unless a developer shows it. Each
// line reaches the file as it is logged, so a crash or a kill keeps the
// lines that tell what went wrong.

#include <QStringList>
#include <QWidget>

#include <functional>

class QPlainTextEdit;

namespace qvr {

class TfmMonitor : public QWidget {
    Q_OBJECT
public:
    // What the logger says when the file refuses a write: "Unable to write
    // to " and the file's name, once for each run of failures (the lines
    // stay until a write succeeds). The program shows it.
    using TWriteFailed = std::function<void(const QString& message)>;

    // Loads the lines of `fileName` when it exists and starts a new session;
    // from that first line on, `writeFailed` hears of failed writes.
    explicit TfmMonitor(QString fileName, TWriteFailed writeFailed = {}, QWidget* parent = nullptr);
    // Writes the lines to the file.
    ~TfmMonitor() override;

    // Appends a line and writes it through to the file; at 1000 lines they
    // are written out and emptied, and the next line starts the file anew.
    void Log(const QString& line);
    // Appends without the 1000-line check, which then runs at the next Log.
    void Append(const QString& line);
    const QStringList& Lines() const { return lines_; }
    // Replaces the file with the lines; false (and writeFailed) when it cannot.
    bool SaveLines();

    static constexpr int kMaxLines = 1000;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Refresh();
    void WriteThrough(const QString& line);
    void ReportFailure();

    QString fileName_;
    TWriteFailed writeFailed_;
    QStringList lines_;
    QPlainTextEdit* memo_ = nullptr;
    bool viewStale_ = true;
    bool failureShown_ = false;
    // The file no longer holds exactly the lines (a new session, an emptied
    // window, a failed write): the next write replaces it.
    bool rewritePending_ = true;
};

// A line as it goes into the log: control characters (text from the line or
// a file may hold any) are shown as escapes, so one call is one line and no
// caller ID can forge lines of its own.
QString VisibleLogLine(const QString& line);

extern TfmMonitor* fmMonitor;

// Appends one line to the log (nothing happens before the logger exists).
void Log(const QString& line);

}  // namespace qvr

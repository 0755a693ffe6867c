#pragma once
// The diagnostic log: plain lines from every part of the program, kept in
// Events.log beside the program. Hidden unless a developer shows it. Each
// line is appended to the file as it is logged, so a crash or a kill keeps
// the lines that tell what went wrong.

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

    // Appends a line and writes it through to the end of the file; at 1000
    // lines the window is emptied, and the next line moves the file aside
    // to kOldFileName and starts a new one.
    void Log(const QString& line);
    // Appends without the 1000-line check, which then runs at the next Log.
    void Append(const QString& line);
    const QStringList& Lines() const { return lines_; }
    // Appends the lines a failed write left waiting; false (and
    // writeFailed) when the file still refuses them.
    bool SaveLines();

    // The file is only ever appended to, never written again from the
    // window: another program's lines in it stay.
    static const QString kOldFileName;  // "Events.old.log", beside it

    static constexpr int kMaxLines = 1000;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Refresh();
    void ReportFailure();
    void StartNewFile();

    QString fileName_;
    TWriteFailed writeFailed_;
    QStringList lines_;
    QPlainTextEdit* memo_ = nullptr;
    bool viewStale_ = true;
    bool failureShown_ = false;
    // Lines the file refused, oldest first: they go in before the next one.
    QStringList unwritten_;
    // The window was emptied at 1000 lines: the next line starts a new file.
    bool newFilePending_ = false;
};

// A line as it goes into the log: control characters (text from the line or
// a file may hold any) are shown as escapes, so one call is one line and no
// caller ID can forge lines of its own.
QString VisibleLogLine(const QString& line);

extern TfmMonitor* fmMonitor;

// Appends one line to the log (nothing happens before the logger exists).
void Log(const QString& line);

}  // namespace qvr

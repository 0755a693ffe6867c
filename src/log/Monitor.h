#pragma once
// The diagnostic log: plain lines from every part of the program, kept in
// Events.log beside the program. Hidden unless a developer shows it.

#include <QStringList>
#include <QWidget>

class QPlainTextEdit;

namespace qvr {

class TfmMonitor : public QWidget {
    Q_OBJECT
public:
    // Loads the lines of `fileName` when it exists and starts a new session.
    explicit TfmMonitor(QString fileName, QWidget* parent = nullptr);
    // Writes the lines to the file.
    ~TfmMonitor() override;

    // Appends a line; at 1000 lines they are written out and emptied.
    void Log(const QString& line);
    // Appends without the 1000-line check, which then runs at the next Log.
    void Append(const QString& line);
    const QStringList& Lines() const { return lines_; }
    // Replaces the file with the lines; false (and a message) when it cannot.
    bool SaveLines();

    static constexpr int kMaxLines = 1000;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Refresh();

    QString fileName_;
    QStringList lines_;
    QPlainTextEdit* memo_ = nullptr;
    bool viewStale_ = true;
    bool failureShown_ = false;
};

extern TfmMonitor* fmMonitor;

// Appends one line to the log (nothing happens before the logger exists).
void Log(const QString& line);

}  // namespace qvr

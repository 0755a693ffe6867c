/*
 * Keeps the diagnostic log as lines both in memory and in a file, and shows them in a tool window.
 * Log passes each line to Append. Append escapes the line, adds it to the list, writes it through
 * to the file, and adds it to the view when the window is visible. At kMaxLines lines, SaveLines
 * rewrites the file with all of them and the list is emptied. rewritePending_ starts out true, so
 * the first written line replaces the file with the loaded history plus that line. The free Log
 * forwards to fmMonitor only while it is set.
 */
#include "log/Monitor.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScrollBar>
#include <QVBoxLayout>

namespace qvr {

TfmMonitor* fmMonitor = nullptr;

void Log(const QString& line)
{
    if (fmMonitor) fmMonitor->Log(line);
}

QString VisibleLogLine(const QString& line)
{
    QString out;
    out.reserve(line.size());
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        if (u == '\r') out += QLatin1String("\\r");
        else if (u == '\n') out += QLatin1String("\\n");
        else if (u == '\t') out += QLatin1String("\\t");
        else if (u < 0x20 || (u >= 0x7F && u < 0xA0)) out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else if (u == 0x2028 || u == 0x2029) out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        else out += c;
    }
    return out;
}

TfmMonitor::TfmMonitor(QString fileName, TWriteFailed writeFailed, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      fileName_(std::move(fileName)),
      writeFailed_(std::move(writeFailed))
{
    setObjectName(QStringLiteral("fmMonitor"));
    setWindowTitle(QStringLiteral("Logger"));
    setGeometry(20, 177, 281, 416);
    setAttribute(Qt::WA_QuitOnClose, false);
    memo_ = new QPlainTextEdit(this);
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memo_);

    QFile f(fileName_);
    if (f.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromUtf8(f.readAll());
        lines_ = text.split(QLatin1Char('\n'));
        // A final newline leaves an empty last element, which is dropped so no blank line comes
        // back.
        if (!lines_.isEmpty() && lines_.back().isEmpty()) lines_.removeLast();
        for (QString& l : lines_) {
            if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
        }
    }
    // This calls the member Log, so it works even before fmMonitor points here.
    Log(QStringLiteral("------------ New session ------------"));
}

TfmMonitor::~TfmMonitor()
{
    // Saves any lines a failed write-through left out of the file.
    SaveLines();
    if (fmMonitor == this) fmMonitor = nullptr;
}

void TfmMonitor::Append(const QString& line)
{
    const QString visible = VisibleLogLine(line);
    // The line must be in the list before WriteThrough, because a pending rewrite writes out the
    // list.
    lines_.append(visible);
    WriteThrough(visible);
    if (isVisible()) {
        memo_->appendPlainText(visible);
    } else {
        // A hidden window is brought up to date from lines_ when it is next shown.
        viewStale_ = true;
    }
}

void TfmMonitor::Log(const QString& line)
{
    Append(line);
    // Example: the 1000th line is written through first. Then all 1000 lines are saved, and the
    // list is emptied only if that save succeeded.
    if (lines_.size() > kMaxLines - 1 && SaveLines()) {
        lines_.clear();
        rewritePending_ = true;
        viewStale_ = true;
        if (isVisible()) Refresh();
    }
}

void TfmMonitor::WriteThrough(const QString& line)
{
    if (rewritePending_) {
        // Replaces the file with the whole list, which already ends with this line.
        SaveLines();
        return;
    }
    // Opened for each line: the file may have been replaced meanwhile.
    QFile f(fileName_);
    const QByteArray data = line.toUtf8() + "\r\n";
    // The open, the full write and the flush must all succeed. Otherwise the file is marked for a
    // rewrite.
    if (f.open(QIODevice::WriteOnly | QIODevice::Append) && f.write(data) == data.size() && f.flush()) return;
    rewritePending_ = true;  // part of the line may be in the file
    ReportFailure();
}

bool TfmMonitor::SaveLines()
{
    QByteArray data;
    for (const QString& l : lines_) data += l.toUtf8() + "\r\n";
    QSaveFile f(fileName_);
    if (f.open(QIODevice::WriteOnly) && f.write(data) == data.size() && f.commit()) {
        // A success ends the failing streak, so the next failure is reported again.
        failureShown_ = false;
        rewritePending_ = false;
        return true;
    }
    rewritePending_ = true;
    ReportFailure();
    return false;
}

void TfmMonitor::ReportFailure()
{
    // Shown once per failing streak; the lines stay until a write succeeds.
    if (failureShown_) return;
    failureShown_ = true;
    if (writeFailed_) writeFailed_(QStringLiteral("Unable to write to %1").arg(fileName_));
}

void TfmMonitor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (viewStale_) Refresh();
}

void TfmMonitor::Refresh()
{
    memo_->setPlainText(lines_.join(QLatin1Char('\n')));
    // Keeps the newest line in view.
    memo_->verticalScrollBar()->setValue(memo_->verticalScrollBar()->maximum());
    viewStale_ = false;
}

}  // namespace qvr

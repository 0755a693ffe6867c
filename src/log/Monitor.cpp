#include "log/Monitor.h"

#include "platform/WholeFile.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QDir>
#include <QFileInfo>
#include <QScrollBar>
#include <QVBoxLayout>

namespace qvr {

TfmMonitor* fmMonitor = nullptr;

const QString TfmMonitor::kOldFileName = QStringLiteral("Events.old.log");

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
        if (!lines_.isEmpty() && lines_.back().isEmpty()) lines_.removeLast();
        for (QString& l : lines_) {
            if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
        }
    }
    Log(QStringLiteral("------------ New session ------------"));
    // Every file the program replaces whole tells here when the disk refused it.
    SetWholeFileFailureReport([](const QString& line) { qvr::Log(line); });
}

TfmMonitor::~TfmMonitor()
{
    SaveLines();
    SetWholeFileFailureReport({});
    if (fmMonitor == this) fmMonitor = nullptr;
}

void TfmMonitor::Append(const QString& line)
{
    const QString visible = VisibleLogLine(line);
    lines_.append(visible);
    unwritten_.append(visible);
    SaveLines();
    if (isVisible()) {
        memo_->appendPlainText(visible);
    } else {
        viewStale_ = true;
    }
}

void TfmMonitor::Log(const QString& line)
{
    Append(line);
    // Emptied only once the file holds every line.
    if (lines_.size() > kMaxLines - 1 && unwritten_.isEmpty()) {
        lines_.clear();
        newFilePending_ = true;
        viewStale_ = true;
        if (isVisible()) Refresh();
    }
}

void TfmMonitor::StartNewFile()
{
    // The full file is kept beside the new one, whole, as it stands.
    const QString old = QFileInfo(fileName_).dir().filePath(kOldFileName);
    QFile::remove(old);
    QFile::rename(fileName_, old);
    newFilePending_ = false;
}

bool TfmMonitor::SaveLines()
{
    if (unwritten_.isEmpty()) return true;
    if (newFilePending_) StartNewFile();
    QByteArray data;
    for (const QString& l : std::as_const(unwritten_)) data += l.toUtf8() + "\r\n";
    // Opened for each write: another program may append to it as well.
    QFile f(fileName_);
    // Unbuffered: what a refused write left behind can be cut off again
    // (a buffered file would first try to flush the rest, and refuse).
    if (f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        const qint64 before = f.size();
        if (f.write(data) == data.size() && f.flush()) {
            unwritten_.clear();
            failureShown_ = false;
            return true;
        }
        // No piece of a line stays behind: they all go in again later.
        f.resize(before);
    }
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
    memo_->verticalScrollBar()->setValue(memo_->verticalScrollBar()->maximum());
    viewStale_ = false;
}

}  // namespace qvr

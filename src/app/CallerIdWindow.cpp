#include "app/CallerIdWindow.h"

#include "app/shell/TrayIcon.h"
#include "engine/ModemEngine.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>

namespace qvr {

TfmCallerID* fmCallerID = nullptr;

namespace {

QPixmap HandsetPicture()
{
    QPixmap pm(28, 26);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(28.0 / 32, 26.0 / 32);  // the handset is drawn for a 32 x 32 box
    DrawHandset(p, QColor(40, 160, 60));
    return pm;
}

}  // namespace

TfmCallerID::TfmCallerID(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("fmCallerID"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(152, 64);
    QFont font(QStringLiteral("MS Sans Serif"), 8);
    setFont(font);
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setGeometry(8, 11, 28, 26);
    image->setPixmap(HandsetPicture());
    font.setBold(true);
    Label1 = new QLabel(QStringLiteral("INCOMING CALL"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(40, 16, 97, 17);
    Label1->setFont(font);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(40, 32, 105, 17);
    Label2->setFont(font);
    Label2->setTextFormat(Qt::PlainText);
    tmShow.setInterval(kTickMs);
    connect(&tmShow, &QTimer::timeout, this, &TfmCallerID::tmShowTimer);
}

void TfmCallerID::SetNumber(const QString& number)
{
    Label2->setText(number);
}

QString TfmCallerID::Number() const
{
    return Label2->text();
}

void TfmCallerID::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous()) return;  // the desktop re-showing it is not a new call
    // Starts with only its upper part above the bottom edge of the screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    move(screen.x() + screen.width() - 200, screen.y() + screen.height() - 40);
    ShowTicks = 0;
    tmShow.start();
}

void TfmCallerID::tmShowTimer()
{
    ++ShowTicks;
    if (ShowTicks <= kSlideTicks) move(x(), y() - 4);
    if (ShowTicks == kHideTicks) {
        ShowTicks = 0;
        tmShow.stop();
        hide();
    }
}

void ConnectCallerId(TfmModem& modem, TfmCallerID& window)
{
    QObject::connect(&modem, &TfmModem::CallerIdShown, &window, [&window](const QString& number) {
        window.SetNumber(number);
        window.show();
    });
    QObject::connect(&modem, &TfmModem::CallerIdHidden, &window, &QWidget::hide);
}

}  // namespace qvr

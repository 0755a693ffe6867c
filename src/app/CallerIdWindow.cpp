#include "app/CallerIdWindow.h"

#include "app/shell/TrayIcon.h"
#include "engine/ModemEngine.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

namespace qvr {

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

// `text` as it fits in `room` pixels: whole, or its longest beginning that
// fits with "..." after it.
QString Elided(const QString& text, const QFontMetrics& fm, int room)
{
    if (fm.horizontalAdvance(text) <= room) return text;
    const QString dots = QStringLiteral("...");
    qsizetype fits = 0;
    qsizetype tooLong = text.size();
    while (tooLong - fits > 1) {
        const qsizetype mid = (fits + tooLong) / 2;
        if (fm.horizontalAdvance(text.left(mid) + dots) <= room) fits = mid;
        else tooLong = mid;
    }
    if (fits > 0 && text[fits - 1].isHighSurrogate()) --fits;
    return text.left(fits) + dots;
}

}  // namespace

TfmCallerID::TfmCallerID(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("fmCallerID"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);
    QFont font(QStringLiteral("MS Sans Serif"), 8);
    setFont(font);
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setFixedSize(28, 26);
    image->setPixmap(HandsetPicture());
    font.setBold(true);
    Label1 = new QLabel(QStringLiteral("INCOMING CALL"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(font);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(font);
    Label2->setTextFormat(Qt::PlainText);
    lbContact = new QLabel(this);
    lbContact->setObjectName(QStringLiteral("lbContact"));
    lbContact->setFont(font);
    lbContact->setTextFormat(Qt::PlainText);
    lbContact->hide();
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFont(font);
    Label3->setTextFormat(Qt::PlainText);
    Label3->hide();
    // The picture and the two lines as laid out at 152 x 64 for an 8-point
    // font; with the desktop's font the window grows to fit its text.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 11, 8, 11);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(0);
    grid->addWidget(image, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(Label1, 0, 1);
    grid->addWidget(Label2, 1, 1);
    grid->addWidget(lbContact, 2, 1);
    grid->addWidget(Label3, 3, 1);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    tmShow.setInterval(kTickMs);
    connect(&tmShow, &QTimer::timeout, this, &TfmCallerID::tmShowTimer);
    FitToText();
}

void TfmCallerID::SetCaller(const QString& number, const QString& name, const QString& contact)
{
    number_ = number;
    name_ = name;
    contact_ = contact;
    // A longer caller widens the window to the left: it stays in its corner.
    const int right = x() + width();
    FitToText();
    if (isVisible()) {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        move(std::max(screen.x(), right - width()), y());
    }
}

int TfmCallerID::MaxWidth() const
{
    return QGuiApplication::primaryScreen()->availableGeometry().width() - kRightGap;
}

void TfmCallerID::FitToText()
{
    Label2->setText(number_);
    Label3->setText(name_);
    Label3->setVisible(!name_.isEmpty());
    lbContact->setText(contact_);
    lbContact->setVisible(!contact_.isEmpty());
    layout()->activate();
    QSize hint = layout()->totalSizeHint();
    if (hint.width() > MaxWidth()) {
        // The picture and the margins keep their room; the text gets the rest.
        const int text = std::max({Label1->sizeHint().width(), Label2->sizeHint().width(), Label3->sizeHint().width(),
                                   lbContact->sizeHint().width()});
        const int room = std::max(0, MaxWidth() - (hint.width() - text));
        Label2->setText(Elided(number_, Label2->fontMetrics(), room));
        Label3->setText(Elided(name_, Label3->fontMetrics(), room));
        lbContact->setText(Elided(contact_, lbContact->fontMetrics(), room));
        layout()->activate();
        hint = layout()->totalSizeHint();
    }
    setFixedSize(std::min(std::max(kDesignWidth, hint.width()), MaxWidth()), std::max(kDesignHeight, hint.height()));
}

int TfmCallerID::SlideStep() const
{
    // 4 pixels a tick at the design height of 64: 80 pixels over the first second.
    return (4 * height() + kDesignHeight / 2) / kDesignHeight;
}

void TfmCallerID::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous()) return;  // the desktop re-showing it is not a new call
    // Starts with only its upper part above the bottom edge of the screen,
    // 48 pixels in from the right edge, and rises by 20 steps.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const int above = kSlideTicks * SlideStep() / 2;  // 40 at the design height
    move(std::max(available.x(), screen.x() + screen.width() - width() - kRightGap),
         screen.y() + screen.height() - above);
    ShowTicks = 0;
    tmShow.start();
}

void TfmCallerID::tmShowTimer()
{
    ++ShowTicks;
    if (ShowTicks <= kSlideTicks) move(x(), y() - SlideStep());
    if (ShowTicks == kHideTicks) {
        ShowTicks = 0;
        tmShow.stop();
        hide();
    }
}

void ConnectCallerId(TfmModem& modem, TfmCallerID& window, std::function<QString(const QString&)> contactOf)
{
    QObject::connect(&modem, &TfmModem::CallerIdShown, &window,
                     [&window, contactOf = std::move(contactOf)](const QString& number, const QString& name) {
                         window.SetCaller(number, name, contactOf ? contactOf(number) : QString());
                         window.show();
                     });
    QObject::connect(&modem, &TfmModem::CallerIdHidden, &window, &QWidget::hide);
}

}  // namespace qvr

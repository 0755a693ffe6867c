/*
 * Builds the save-as dialog in code. The format combo carries each format's enum value as item
 * data, and the bit-rate spin box follows the selected format. kbps_ remembers a rate per format,
 * starting from each format's default, so switching formats brings back the last rate set. Prepare
 * is called before each showing to set the label and folder and to move off a format this system
 * cannot write.
 */
#include "app/SaveAsForm.h"

#include "platform/Prompts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvr {

TSaveAsForm::TSaveAsForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SaveAsForm"));
    setWindowTitle(QStringLiteral("Save as"));
    lbWhat = new QLabel;
    lbWhat->setTextFormat(Qt::PlainText);
    cbFormat = new QComboBox;
    cbFormat->setObjectName(QStringLiteral("cbFormat"));
    for (const TExportFormatInfo& info : ExportFormats()) {
        const bool writable = CanWrite(info.Format);
        cbFormat->addItem(writable ? info.Name : info.Name + QStringLiteral(" (not available on this system)"),
                          static_cast<int>(info.Format));
        // The entry stays listed but disabled; if the combo's model is not a QStandardItemModel,
        // the item is left enabled.
        if (!writable) {
            if (auto* model = qobject_cast<QStandardItemModel*>(cbFormat->model()))
                model->item(cbFormat->count() - 1)->setEnabled(false);
        }
        // kbps_ has four slots indexed by the format's integer value, so format values must lie in
        // 0..3.
        kbps_[static_cast<int>(info.Format)] = info.DefaultKbps;
    }
    seKbps = new QSpinBox;
    seKbps->setObjectName(QStringLiteral("seKbps"));
    seKbps->setRange(6, 320);
    seKbps->setSuffix(QStringLiteral(" kbit/s"));
    edFolder = new QLineEdit;
    edFolder->setObjectName(QStringLiteral("edFolder"));
    // A whole path stays readable.
    edFolder->setMinimumWidth(edFolder->fontMetrics().averageCharWidth() * 40);
    sbFolder = new QToolButton;
    sbFolder->setText(QStringLiteral("..."));

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(edFolder, 1);
    folderRow->addWidget(sbFolder);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Format"), cbFormat);
    form->addRow(QStringLiteral("Bit rate"), seKbps);
    form->addRow(QStringLiteral("Folder"), folderRow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    BtnOk = buttons->button(QDialogButtonBox::Ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbWhat);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(cbFormat, &QComboBox::currentIndexChanged, this, &TSaveAsForm::FormatChanged);
    // FormatChanged sets the value under a QSignalBlocker, so only user edits reach this lambda
    // and overwrite the remembered rate.
    connect(seKbps, &QSpinBox::valueChanged, this, [this](int kbps) {
        kbps_[cbFormat->currentData().toInt()] = kbps;
    });
    connect(edFolder, &QLineEdit::textChanged, this, [this] { BtnOk->setEnabled(!Folder().isEmpty()); });
    connect(sbFolder, &QToolButton::clicked, this, [this] {
        if (const auto folder = Prompts().FolderName(QStringLiteral("Save as"), Folder())) edFolder->setText(*folder);
    });
    // If Opus is already the current item, no index-change signal fires, so FormatChanged is
    // called directly to set up the spin box and OK.
    SelectFormat(TExportFormat::Opus);
    FormatChanged();
}

void TSaveAsForm::Prepare(int count, const QString& folder)
{
    lbWhat->setText(count == 1 ? QStringLiteral("Save the recording as:")
                               : QStringLiteral("Save the %1 marked recordings as:").arg(count));
    edFolder->setText(folder);
    // A format chosen earlier that cannot be written here gives way to the first that can.
    if (!CanWrite(Choice().Format)) {
        for (const TExportFormatInfo& info : ExportFormats()) {
            if (CanWrite(info.Format)) {
                SelectFormat(info.Format);
                break;
            }
        }
    }
}

void TSaveAsForm::SelectFormat(TExportFormat format)
{
    // findData returns -1 for a format not listed, and index -1 clears the combo's selection.
    cbFormat->setCurrentIndex(cbFormat->findData(static_cast<int>(format)));
}

void TSaveAsForm::FormatChanged()
{
    const auto format = static_cast<TExportFormat>(cbFormat->currentData().toInt());
    const bool lossy = ExportFormatInfo(format).Lossy;
    seKbps->setEnabled(lossy);
    const QSignalBlocker quiet(seKbps);
    // The blocker keeps this programmatic change out of kbps_; lossless formats get the minimum,
    // which the special value text displays as "lossless".
    seKbps->setValue(lossy ? kbps_[static_cast<int>(format)] : seKbps->minimum());
    if (!lossy) seKbps->setSpecialValueText(QStringLiteral("lossless"));
    else seKbps->setSpecialValueText(QString());
    BtnOk->setEnabled(CanWrite(format) && !Folder().isEmpty());
}

TExportChoice TSaveAsForm::Choice() const
{
    TExportChoice choice;
    choice.Format = static_cast<TExportFormat>(cbFormat->currentData().toInt());
    // Kbps is 0 for lossless formats, whatever the spin box shows.
    choice.Kbps = ExportFormatInfo(choice.Format).Lossy ? seKbps->value() : 0;
    return choice;
}

QString TSaveAsForm::Folder() const
{
    // Trimmed, so a folder made only of blanks counts as empty and disables OK.
    return edFolder->text().trimmed();
}

}  // namespace qvr

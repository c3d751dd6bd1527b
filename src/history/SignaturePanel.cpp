/*
 * Shows, in a seven-column read-only table, every signature of every administration of one scale
 * for the subject given to showSubject, and signs the administration chosen in the history's list.
 * showSubject stores the code, reads the administrations through Signatures::ofSubject into
 * administrations_ and refills the table from them. signChosen finds the chosen administration by
 * the number chosenNumber_ returns, asks for the password, signs through Signing::sign and calls
 * showSubject again with the stored code so the table shows the new state. Signing therefore needs
 * showSubject to have run first, since chosen searches administrations_ and the reload uses code_.
 */
#include "history/SignaturePanel.h"

#include "actions/Signing.h"
#include "data/Accounts.h"
#include "data/SubjectHistory.h"
#include "ui/Accessible.h"
#include "ui/InputBox.h"
#include "ui/Notice.h"
#include "ui/SignatureWords.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Caption shared by the password box and the notice that the result was signed.
const QString Title = QStringLiteral("امضای الکترونیکی");

// One table row's cells, in the same order as the seven header labels set in the constructor.
QStringList cellsOf(const Signatures::Administration& administration,
                    const Signatures::Signature& signature)
{
    // The signature in force is found by pointer identity, so the signature passed must be an
    // element of this administration's own list, as fill passes it; only that one takes its state
    // from the administration, every other from the signature itself.
    const bool current = administration.inForce() == &signature;
    return {QString::number(signature.number),
            current ? SignatureWords::state(administration) : SignatureWords::state(signature),
            signature.person,
            SubjectHistory::shownMoment(signature.signedAt),
            SignatureWords::meaning(signature.meaning),
            signature.version,
            signature.checksum};
}

bool accountsExist()
{
    bool exists = false;
    // True only when Accounts::any reports no failure and sets exists; a failed read hides the
    // sign button just as an empty registry does.
    return !Accounts::any(&exists) && exists;
}

} // namespace

SignaturePanel::SignaturePanel(const QString& scale, std::function<int()> chosenNumber,
                               QWidget* parent)
    : QWidget(parent), scale_(scale), chosenNumber_(std::move(chosenNumber))
{
    setObjectName(QStringLiteral("SignaturePanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Seven columns, one per cell that cellsOf returns; the rows start empty and fill adds them.
    table_ = new QTableWidget(0, 7, this);
    table_->setObjectName(QStringLiteral("SignatureTable"));
    table_->setHorizontalHeaderLabels({QStringLiteral("اجرا"), QStringLiteral("امضا"),
                                       QStringLiteral("امضاکننده"), QStringLiteral("زمان امضا"),
                                       QStringLiteral("معنای امضا"), QStringLiteral("نسخه"),
                                       QStringLiteral("چکیده نسخه")});
    // Read-only table selected by whole rows; Tab leaves it instead of moving between cells.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setTabKeyNavigation(false);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    Accessible::describe(table_, QStringLiteral("امضاهای نتیجه‌ها"),
                         QStringLiteral("هر ردیف امضای نتیجه یک اجراست: وضعیت، امضاکننده، "
                                        "زمان، معنا، نسخه و چکیده مقیاس"));
    sign_ = new QPushButton(QStringLiteral("امضای نتیجه"), this);
    sign_->setObjectName(QStringLiteral("CmdSign"));
    Accessible::describe(
        sign_, QStringLiteral("امضای نتیجه اجرای انتخاب‌شده"),
        QStringLiteral(
            "نتیجه اجرای انتخاب‌شده را با وارد کردن دوباره "
            "گذرواژه امضا می‌کند"));
    // Decided once, here: accounts created while the panel is open do not show the button.
    sign_->setVisible(accountsExist());
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(sign_);
    buttons->addStretch();
    // Stretch factor 1 gives the table all spare height above the button row.
    layout->addWidget(table_, 1);
    layout->addLayout(buttons);
    connect(sign_, &QPushButton::clicked, this, &SignaturePanel::signChosen);
}

Failure SignaturePanel::showSubject(const QString& code)
{
    code_ = code;
    const Failure failure = Signatures::ofSubject(code, scale_, &administrations_);
    // fill runs whether or not the read failed, so the table always matches administrations_ as
    // the read left it, and the failure is handed back to the caller.
    fill();
    return failure;
}

void SignaturePanel::fill()
{
    // Emptying first means each call rebuilds the whole table; rows follow administrations in list
    // order, each one's signatures in turn, and an administration with no signatures adds no row.
    table_->setRowCount(0);
    for (const Signatures::Administration& administration : std::as_const(administrations_)) {
        for (const Signatures::Signature& signature : administration.signatures) {
            const int row = table_->rowCount();
            table_->insertRow(row);
            const QStringList cells = cellsOf(administration, signature);
            for (int column = 0; column < cells.size(); ++column)
                table_->setItem(row, column, new QTableWidgetItem(cells[column]));
        }
    }
    table_->resizeColumnsToContents();
}

const Signatures::Administration* SignaturePanel::chosen() const
{
    // Without a chooser the number is 0, which matches only an administration numbered 0. The
    // pointer returned points into administrations_ and stays valid only until the next
    // showSubject replaces that list.
    const int number = chosenNumber_ ? chosenNumber_() : 0;
    for (const Signatures::Administration& administration : administrations_) {
        if (administration.number == number)
            return &administration;
    }
    return nullptr;
}

// The chosen administration's result, signed as the person signed in after their password is
// entered again; told when it was not.
void SignaturePanel::signChosen()
{
    const QString headline = QStringLiteral("نتیجه امضا نشد.");
    // Checked before anything else, so no password is asked for when signing is refused.
    if (const Failure refused = Signing::available()) {
        Notice::warn(this, SignatureWords::failure(headline, refused));
        return;
    }
    const Signatures::Administration* administration = chosen();
    if (!administration) {
        Notice::warn(this, QStringLiteral("اجرایی را در جدول اجراها انتخاب کنید و سپس "
                                          "«امضای نتیجه» را بزنید."));
        return;
    }
    // The prompt names the chosen administration's number and always the ReviewedAndApproved
    // meaning.
    const QString password = secretBox(
        this, Title,
        QStringLiteral(
            "نتیجه اجرای %1 با معنای «%2» امضا می‌شود.\nگذرواژه خود را وارد کنید:")
            .arg(administration->number)
            .arg(SignatureWords::meaning(Signatures::ReviewedAndApproved)),
        QStringLiteral("گذرواژه"));
    // An empty answer ends here without any notice and without signing.
    if (password.isEmpty())
        return;
    Signing::Request request;
    request.administration = administration->id;
    request.shownContent = administration->content;
    request.password = password;
    const Failure failure = Signing::sign(request);
    // Reloads whether the signing failed or not; administration is not used after this point,
    // because showSubject refills administrations_, which it points into.
    showSubject(code_);
    if (failure) {
        Notice::warn(this, SignatureWords::failure(headline, failure));
        return;
    }
    Notice::tell(this, QMessageBox::Information, Title, QStringLiteral("نتیجه امضا شد."));
}

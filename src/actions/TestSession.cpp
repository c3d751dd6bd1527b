/*
 * One subject's test session: open() loads the subject and takes its stored answers and details
 * twice, as the working copy and as the baseline in stored_. The setters change only the working
 * copy; the saves compare it with the baseline, write through TestSessionStore after the
 * administer permission is checked, and on success make the working copy the new baseline. A
 * retest clears the working answers and is stored only by saveAll().
 */
#include "actions/TestSession.h"

#include "actions/Permissions.h"
#include "questionnaire/Questionnaire.h"

#include <algorithm>

// Answers start as one empty string per item of the scale, so the setters can index them before
// open().
TestSession::TestSession(const Questionnaire& scale, Clock clock)
    : scale_(&scale),
      clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })),
      answers_(QStringList(scale.itemCount(), QString()))
{}

Failure TestSession::checkStore()
{
    if (Failure refused = Permissions::check(Permissions::Action::Administer))
        return refused;
    return TestSessionStore::checkReadable();
}

Failure TestSession::open(const QString& typedCode)
{
    TestSessionStore::Subject found;
    // On failure the session keeps whatever it held before.
    const Failure failure = TestSessionStore::find(typedCode, *scale_, &found);
    if (failure)
        return failure;
    subject_ = found;
    stored_ = found;
    answers_ = found.answers;
    item_ = 1;
    retest_ = false;
    open_ = true;
    return Failure::none();
}

void TestSession::setDetail(const QString& column, const QString& value)
{
    subject_.details.insert(column, value);
}

void TestSession::setItem(int item)
{
    // A number outside the scale's items is ignored, so item_ stays a valid index.
    if (scale_->isItem(item))
        item_ = item;
}

void TestSession::setAnswer(const QString& answer)
{
    // Writes the slot at item_ - 1, since items count from 1.
    answers_[item_ - 1] = answer;
}

bool TestSession::canRetest() const
{
    // Judged on the answers as stored, not the unsaved edits, and not while a retest is already
    // under way.
    return open_ && !retest_ &&
           std::none_of(stored_.answers.cbegin(), stored_.answers.cend(),
                        [](const QString& answer) { return answer.isEmpty(); });
}

void TestSession::startRetest()
{
    retest_ = true;
    answers_ = QStringList(scale_->itemCount(), QString());
    item_ = 1;
}

Failure TestSession::saveAnswers()
{
    // Nothing is written while closed, during a retest, or when the answers match the last save.
    if (!open_ || retest_ || answers_ == stored_.answers)
        return Failure::none();
    return store(false);
}

Failure TestSession::saveAll()
{
    if (!open_)
        return Failure::none();
    return store(true);
}

QHash<QString, QString> TestSession::changedDetails() const
{
    QHash<QString, QString> changed;
    for (auto it = subject_.details.cbegin(); it != subject_.details.cend(); ++it) {
        // Only columns in the working details are compared, and a column the store lacks reads as
        // empty, so setting one to an empty value is not counted as a change.
        if (stored_.details.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    return changed;
}

Failure TestSession::store(bool withDetails)
{
    if (Failure refused = Permissions::check(Permissions::Action::Administer))
        return refused;
    TestSessionStore::Save save;
    save.code = subject_.code;
    save.scale = scale_;
    save.answers = answers_;
    save.withDetails = withDetails;
    if (withDetails)
        save.changedDetails = changedDetails();
    save.retest = retest_;
    save.now = clock_();
    save.correctionReason = correctionReason_;
    const Failure failure = TestSessionStore::save(save);
    if (failure)
        return failure;
    // Cleared only after a successful save, so a failed save keeps the reason for another try.
    correctionReason_.clear();
    stored_.answers = answers_;
    if (withDetails)
        stored_.details = subject_.details;
    // A stored retest becomes the subject's latest administration, so later saves are ordinary
    // ones again.
    retest_ = false;
    return Failure::none();
}

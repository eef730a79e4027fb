// The answers that tests give to modal windows (support/ModalAnswers.h, and WhenShown): a modal window
// that no answer expects, or that an answer leaves open, fails the test at once, naming its title
// and text, and is closed, so that the test goes on to its end instead of waiting in the window's
// event loop until the run's time limit.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <functional>
#include <string>
#include <vector>

#include "support/KitTestSupport.h"
#include "support/ModalAnswers.h"

namespace {

// A question as the code under test asks it; what it returned.
int Ask(const char* title, const char* text)
{
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(title), QString::fromLatin1(text),
                    QMessageBox::Yes | QMessageBox::No);
    return box.exec();
}

void Yes(QWidget* w)
{
    qobject_cast<QMessageBox*>(w)->button(QMessageBox::Yes)->click();
}

// An answer written for a file dialog: any other window it leaves as it is.
void ExpectsAnotherDialog(QWidget* w)
{
    if (auto* files = qobject_cast<QFileDialog*>(w)) files->reject();
}

}   // namespace

TEST(ModalAnswers, AnUnexpectedOrUnansweredModalFailsAtOnceNamingItAndIsClosed)
{
    struct SCase {
        const char* what;
        std::function<void()> answers;   // set up before the questions are asked
        std::vector<int> want;           // what each question returns
    };
    // The answers outlive their case: a sequence is kept until the case ends.
    std::unique_ptr<CModalSequence> sequence;
    const SCase cases[] = {
        {"a question after the sequence's last answer",
         [&] { sequence = std::make_unique<CModalSequence>(std::vector<std::function<void(QWidget*)>>{Yes}); },
         {QMessageBox::Yes, -1}},
        {"a sequence's answer that leaves its question open",
         [&] {
             sequence =
                 std::make_unique<CModalSequence>(std::vector<std::function<void(QWidget*)>>{ExpectsAnotherDialog});
         },
         {-1}},
        {"the next modal's answer that leaves it open", [] { OnNextModal(ExpectsAnotherDialog); }, {-1}},
        {"an answer to a shown dialog of its type that leaves it open",
         [] { WhenShown<QMessageBox>([](QMessageBox* box) { ExpectsAnotherDialog(box); }); },
         {-1}},
        {"no answer set up, with the guard", [] {}, {-1}},
    };
    const CModalGuard guard;
    for (const SCase& c : cases) {
        std::vector<int> got;
        ::testing::TestPartResultArray failures;
        {
            ::testing::ScopedFakeTestPartResultReporter catcher(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            c.answers();
            if (c.want.size() > 1) got.push_back(Ask("Overwrite", "Overwrite the file?"));
            got.push_back(Ask("Unexpected question", "Delete every event channel?"));
            sequence.reset();
        }
        // Closed as its Cancel closes it: neither Yes nor No.
        for (int& g : got)
            if (g != QMessageBox::Yes && g != QMessageBox::No) g = -1;
        EXPECT_EQ(got, c.want) << c.what;
        ASSERT_EQ(failures.size(), 1) << c.what;
        const std::string message = failures.GetTestPartResult(0).message();
        EXPECT_NE(message.find("\"Unexpected question\": Delete every event channel?"), std::string::npos)
            << c.what << ": " << message;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.what;
    }
}

TEST(ModalAnswers, AnAnswerWhoseModalNeverCameFailsItsTestAndAnswersNoLaterModal)
{
    const CModalGuard guard;
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter catcher(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        OnNextModal(Yes);
        // The test's end: the answer still waits.
        modal_answers::DropUnanswered();
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("never came"), std::string::npos);
    // A later test's question: the dropped answer does not say Yes to it; the guard fails it and closes it.
    ::testing::TestPartResultArray later;
    int got = 0;
    {
        ::testing::ScopedFakeTestPartResultReporter catcher(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &later);
        got = Ask("Later question", "Remove the trace?");
    }
    EXPECT_NE(got, QMessageBox::Yes);
    ASSERT_EQ(later.size(), 1);
    EXPECT_NE(std::string(later.GetTestPartResult(0).message()).find("\"Later question\""), std::string::npos);
}

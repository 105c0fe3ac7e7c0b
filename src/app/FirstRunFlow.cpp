/*
 * Schedules the two first-start jobs, each guarded by its own stored key, and carries the login
 * answer to the login item. start() queues the work, the scheduler later calls back into the flow,
 * and the prompter returns the user's choice through a callback. The ids of the queued work are
 * kept so that the destructor can cancel it.
 */
#include "FirstRunFlow.h"

#include "Log.h"
#include "LoginItem.h"
#include "SettingsStore.h"

#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace {
const auto kHasPromptedLoginItem = QStringLiteral("hasPromptedLoginItem");
const auto kHasRequestedPermissions = QStringLiteral("hasRequestedPermissions");
} // namespace

LoginItemPrompter::~LoginItemPrompter() = default;

// The box has no parent and frees itself in one of two ways: on close, or when `context` is
// destroyed. The answer is connected with `context` as receiver, so it can't be called after that
// object has gone.
void MessageBoxPrompter::askLaunchAtLogin(QObject *context, std::function<void(bool yes)> answer)
{
    auto *box = new QMessageBox;
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Information);
    box->setWindowTitle(QStringLiteral("Brimlet"));
    box->setText(QStringLiteral("Launch Brimlet at Login?"));
    box->setInformativeText(QStringLiteral("Brimlet lives at the top of your screen, with its menu in the tray or on a "
                                           "right-click of the notch. Would you like it to start automatically every "
                                           "time you log in?"));
    QPushButton *yes = box->addButton(QStringLiteral("Yes, Launch at Login"), QMessageBox::AcceptRole);
    QPushButton *notNow = box->addButton(QStringLiteral("Not Now"), QMessageBox::RejectRole);
    box->setDefaultButton(yes);
    // Escape and the close button count as "Not Now".
    box->setEscapeButton(notNow);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->setWindowModality(Qt::NonModal);
    QObject::connect(box, &QMessageBox::buttonClicked, context,
                     [answer = std::move(answer), yes](QAbstractButton *clicked) { answer(clicked == yes); });
    // Unanswered when its asker goes: the question goes with it.
    QObject::connect(context, &QObject::destroyed, box, [box] { delete box; });
    box->show();
    box->raise();
    box->activateWindow();
}

FirstRunFlow::FirstRunFlow(SettingsStore &store, Scheduler &scheduler, LoginItemPrompter &prompter,
                           LoginItem &loginItem, std::function<void()> requestPermissions, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_scheduler(scheduler)
    , m_prompter(prompter)
    , m_loginItem(loginItem)
    , m_requestPermissions(std::move(requestPermissions))
{
}

// The queued lambdas capture this, so they must not outlive the flow. Ids stay in the list after
// their work has run, so cancel() can also be given one that has already fired. The scheduler has
// to outlive the flow.
FirstRunFlow::~FirstRunFlow()
{
    for (int id : std::as_const(m_pending))
        m_scheduler.cancel(id);
}

void FirstRunFlow::start()
{
    // A key that was never stored counts as "not asked yet". The two keys are checked apart, so
    // one job can still run when the other is done.
    if (!m_store.boolValue(kHasPromptedLoginItem).value_or(false)) {
        m_store.setBool(kHasPromptedLoginItem, true);
        m_pending << m_scheduler.schedule(kLoginItemDelayMs, [this] { askLoginItem(); });
    }
    if (!m_store.boolValue(kHasRequestedPermissions).value_or(false)) {
        m_store.setBool(kHasRequestedPermissions, true);
        // Counted from the same start as the question, not from its answer: the requests can come
        // while the box is still open.
        m_pending << m_scheduler.schedule(kPermissionsDelayMs, [this] {
            if (m_requestPermissions)
                m_requestPermissions();
        });
    }
}

void FirstRunFlow::askLoginItem()
{
    m_prompter.askLaunchAtLogin(this, [this](bool yes) { answerLoginItem(yes); });
}

void FirstRunFlow::answerLoginItem(bool yes)
{
    // "Not Now" leaves the login item as it is; nothing is unregistered.
    if (!yes)
        return;
    QString error;
    if (m_loginItem.registerApp(&error))
        qCInfo(lcAppDelegate, "Registered as login item");
    else
        qCWarning(lcAppDelegate, "Failed to register login item: %s", qUtf8Printable(error));
}

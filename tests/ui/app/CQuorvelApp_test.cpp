#include "core/config/AppState.h"
#include "core/config/ConfigFile.h"
#include "core/config/DataFolder.h"
#include "core/data/DbConnection.h"
#include "core/data/Maintenance.h"
#include "core/data/Schema.h"
#include "core/masterdata/BookKind.h"
#include "core/masterdata/MasterBook.h"
#include "core/templates/TemplateFile.h"
#include "core/users/UserAccounts.h"
#include "support/PopupMenu.h"
#include "support/TempDir.h"
#include "ui/app/CMainFrame.h"
#include "ui/app/CQuorvelApp.h"
#include "ui/app/ShellServices.h"
#include "ui/common/Dialogs.h"
#include "ui/waybill/CQuorvelView.h"
#include "ui/waybill/MyEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

using namespace zentra::ui;

namespace {

// Answers the login dialog once it is up: types the password (when given)
// and presses the named button.
void answerLogin(const QString &button, const QString &password = QString())
{
    QTimer::singleShot(0, [=] {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dlg || dlg->objectName() != QLatin1String("loginDialog"))
            return;
        dlg->findChild<QLineEdit *>("password")->setText(password);
        dlg->findChild<QPushButton *>(button)->click();
    });
}

// Answers the admin-password dialog once it is up (then, when `login` is
// given, the login dialog that follows with that button and the password),
// and records which dialogs came up.
void answerAdminPassword(QStringList &seen, const QString &button, const QString &password,
                         const QString &login = QString())
{
    QTimer::singleShot(0, [=, &seen] {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        seen << dlg->objectName();
        if (dlg->objectName() != QLatin1String("adminPasswordDialog"))
            return;
        dlg->findChild<QLineEdit *>("newPassword")->setText(password);
        dlg->findChild<QLineEdit *>("confirmPassword")->setText(password);
        if (!login.isEmpty())
            answerLogin(login, password);
        dlg->findChild<QPushButton *>(button)->click();
    });
}

bool anyMainFrame()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<CMainFrame *>(w))
            return true;
    return false;
}

}

class CQuorvelAppTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void canvasShowsTheDefaultTemplateBehindTheOneGate()
    {
        zentra::test::TempDir dir;
        const zentra::DataFolder folder(dir.file("shop"));
        QVERIFY(folder.ensureLayout());
        zentra::Template t;
        t.imgWidth = "23";
        t.imgHeight = "12.7";
        zentra::TemplateItem item;
        item.id = 102;
        item.text = "收件人姓名";
        item.left = 40, item.top = 50, item.right = 200, item.bottom = 80;
        t.items[2] = item;
        QVERIFY(zentra::saveTemplateFile(folder.templateDir() + "顺丰.ttp", t));
        QVERIFY(zentra::ConfigFile(folder.configPath()).writeText("Template", "Default", "顺丰.ttp"));

        zentra::AppState state;
        ScriptedDialogs dialogs;
        RecordingShell shell;
        CQuorvelApp app(state, dialogs, shell);
        QCOMPARE(app.initInstance({"--home", QString::fromStdString(folder.root())}), std::optional<int>());
        auto *view = qobject_cast<CQuorvelView *>(app.mainFrame()->canvas());
        QVERIFY(view);
        QVERIFY(view->item(2));
        QCOMPARE(view->item(2)->toPlainText(), QStringLiteral("收件人姓名"));

        // Without flag 5 the canvas's own context menu refuses the single print.
        state.permissions[5] = 0;
        QStringList entries;
        zentra::test::pickPopupEntry(3, entries);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), view->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(view->viewport(), &event);
        QTRY_COMPARE(entries.size(), 5);
        QVERIFY(entries[3].startsWith(QStringLiteral("打印本快递单")));
        QCOMPARE(dialogs.lastText(), QStringLiteral("您没有权限使用该功能，请与管理员联系！"));
        app.mainFrame()->hide();
    }

    void firstStartCreatesDataFolderAndRunsAsAdmin()
    {
        zentra::test::TempDir dir;
        const QString home = QString::fromStdString(dir.file("shop"));
        zentra::AppState state;
        ScriptedDialogs dialogs;
        RecordingShell shell;
        CQuorvelApp app(state, dialogs, shell);
        QCOMPARE(app.initInstance({"--home", home}), std::optional<int>());
        const zentra::DataFolder folder(home.toStdString());
        QVERIFY(zentra::fileExists(folder.databasePath()));
        QCOMPARE(QString::fromStdString(state.connectionString), QString::fromStdString(folder.databasePath()));
        QCOMPARE(state.currentUser, std::string("admin"));
        for (int k = 0; k < zentra::AppState::kPermissionCount; ++k)
            QVERIFY2(state.allowed(k), qPrintable(QString::number(k)));
        QVERIFY(app.mainFrame() && app.mainFrame()->isVisible());
        QCOMPARE(app.mainFrame()->size(), QSize(1300, 720));
        // Centred, but never with its title bar or menu off a smaller screen.
        const QRect area = app.mainFrame()->screen()->availableGeometry();
        const QRect frame = app.mainFrame()->frameGeometry();
        QVERIFY(frame.left() >= area.left() && frame.top() >= area.top());
        if (area.width() >= frame.width())
            QCOMPARE(frame.center().x(), area.center().x());
        QVERIFY(dialogs.asked.empty());
        app.mainFrame()->hide();
    }

    void loginOutcomes_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<std::optional<int>>("exitCode");
        QTest::addColumn<bool>("window");
        QTest::newRow("cancelled") << "cancelButton" << std::optional<int>(1) << false;
        QTest::newRow("logged in") << "loginButton" << std::optional<int>() << true;
    }

    void loginOutcomes()
    {
        QFETCH(QString, button);
        QFETCH(std::optional<int>, exitCode);
        QFETCH(bool, window);
        zentra::test::TempDir dir;
        const zentra::DataFolder folder(dir.path());
        QVERIFY(zentra::initDataFolder(folder));
        QCOMPARE(zentra::UserAccounts(folder.databasePath()).changePassword("admin", "", "pw", "pw"),
                 zentra::UserAccounts::Result::Ok);
        zentra::ConfigFile(folder.configPath()).writeFlag("System", "loginPass", true);
        zentra::AppState state;
        ScriptedDialogs dialogs;
        RecordingShell shell;
        CQuorvelApp app(state, dialogs, shell);
        answerLogin(button, QStringLiteral("pw"));
        QCOMPARE(app.initInstance({QStringLiteral("--home=") + QString::fromStdString(dir.path())}), exitCode);
        QCOMPARE(app.mainFrame() != nullptr, window);
        QCOMPARE(anyMainFrame(), window);
        QCOMPARE(state.currentUser, std::string(window ? "admin" : ""));
        if (app.mainFrame())
            app.mainFrame()->hide();
    }

    void aLoginWithAdminsEmptyPasswordAsksForOneFirst_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<std::optional<int>>("exitCode");
        QTest::newRow("cancelled") << "cancelButton" << std::optional<int>(1);
        QTest::newRow("set") << "okButton" << std::optional<int>();
    }

    void aLoginWithAdminsEmptyPasswordAsksForOneFirst()
    {
        QFETCH(QString, button);
        QFETCH(std::optional<int>, exitCode);
        zentra::test::TempDir dir;
        const zentra::DataFolder folder(dir.path());
        QVERIFY(folder.ensureLayout());
        zentra::ConfigFile(folder.configPath()).writeFlag("System", "loginPass", true);
        zentra::AppState state;
        ScriptedDialogs dialogs;
        RecordingShell shell;
        CQuorvelApp app(state, dialogs, shell);
        QStringList seen;
        answerAdminPassword(seen, button, QStringLiteral("新密码"), QStringLiteral("loginButton"));
        QCOMPARE(app.initInstance({"--home", QString::fromStdString(dir.path())}), exitCode);
        QCOMPARE(seen, QStringList{"adminPasswordDialog"});
        bool empty = false;
        QVERIFY(zentra::UserAccounts(folder.databasePath()).adminPasswordEmpty(empty));
        QCOMPARE(empty, !app.mainFrame());
        QCOMPARE(state.currentUser, std::string(app.mainFrame() ? "admin" : ""));
        if (app.mainFrame())
            app.mainFrame()->hide();
    }

    void theStatusBarNamesTheDatabase()
    {
        zentra::test::TempDir dir;
        const QString home = QString::fromStdString(dir.file("shop"));
        zentra::AppState state;
        ScriptedDialogs dialogs;
        RecordingShell shell;
        CQuorvelApp app(state, dialogs, shell);
        QCOMPARE(app.initInstance({"--home", home}), std::optional<int>());
        auto *label = app.mainFrame()->findChild<QLabel *>("databaseIndicator");
        QVERIFY(label);
        QVERIFY(label->text().contains(home + QStringLiteral("/data/data.db")));
        QVERIFY(label->text().contains(QStringLiteral("本机")));
        app.mainFrame()->hide();
    }

    void anUnreachableServerIsNamedWithRetryOrQuit()
    {
        zentra::test::TempDir dir;
        const QString home = QString::fromStdString(dir.file("shop"));
        const QString socket = QString::fromStdString(dir.file("no-server"));
        zentra::AppState state;
        ScriptedDialogs dialogs;
        dialogs.answers = {Dialogs::Answer::Ok, Dialogs::Answer::Cancel}; // retry once, then quit
        RecordingShell shell;
        CQuorvelApp app(state, dialogs, shell);
        QCOMPARE(app.initInstance({"--home", home, "--database",
                                   QStringLiteral("postgresql://zentra@/shop?host=") + socket}),
                 std::optional<int>(1));
        QVERIFY(!app.mainFrame());
        QCOMPARE(dialogs.asked.size(), std::size_t(2));
        const QString text = dialogs.asked.front().text;
        QVERIFY2(text.contains(QStringLiteral("PostgreSQL shop@") + socket), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("重试")), qPrintable(text));
        QCOMPARE(dialogs.asked.front().buttons, Dialogs::Buttons::OkCancel);
        // Nothing was written: no database of its own, no settings.
        const zentra::DataFolder folder(home.toStdString());
        QVERIFY(!zentra::fileExists(folder.embeddedDatabasePath()));
        QVERIFY(!zentra::fileExists(folder.configPath()));
    }

    void aPasswordInConfigIniIsRefused()
    {
        zentra::test::TempDir dir;
        const zentra::DataFolder folder(dir.file("shop"));
        QVERIFY(folder.ensureLayout());
        QVERIFY(zentra::ConfigFile(folder.configPath())
                    .writeText("Database", "url", "postgresql://zentra:secret@db.local/shop"));
        zentra::AppState state;
        ScriptedDialogs dialogs;
        RecordingShell shell;
        CQuorvelApp app(state, dialogs, shell);
        QCOMPARE(app.initInstance({"--home", QString::fromStdString(folder.root())}), std::optional<int>(1));
        QVERIFY(dialogs.lastText().contains(QStringLiteral("pgpass")));
    }

    void aDamagedDatabaseIsNamedAndRestoredFromAGoodBackup_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("backup");
        QTest::addColumn<int>("answer");
        QTest::newRow("text file, restored") << "text" << true << int(Dialogs::Answer::Ok);
        QTest::newRow("text file, declined") << "text" << true << int(Dialogs::Answer::Cancel);
        QTest::newRow("text file, no backup") << "text" << false << int(Dialogs::Answer::Ok);
        QTest::newRow("missing column, restored") << "column" << true << int(Dialogs::Answer::Ok);
        QTest::newRow("missing column, no backup") << "column" << false << int(Dialogs::Answer::Ok);
    }

    void aDamagedDatabaseIsNamedAndRestoredFromAGoodBackup()
    {
        QFETCH(QString, damage);
        QFETCH(bool, backup);
        QFETCH(int, answer);
        zentra::test::TempDir dir;
        const zentra::DataFolder folder(dir.path());
        QVERIFY(zentra::initDataFolder(folder));
        // Stored as the program stores it (with its name key), so that no
        // list has a key to fill in afterwards.
        QVERIFY(zentra::MasterBook(folder.databasePath(), zentra::receiverBook())
                    .save({{"rname", "备份里的人"}, {"rmobile", "13800000000"}, {"raddress", "路"}},
                          zentra::MasterBook::Mode::Add)
                    .ok());
        if (backup)
            QVERIFY(zentra::backupDatabase(folder).ok);
        if (damage == QLatin1String("text")) {
            zentra::test::spit(folder.databasePath(), "这不是数据库\n");
        } else {
            zentra::DbConnection db;
            QVERIFY(db.open(folder.databasePath()));
            QVERIFY(db.executeScript("alter table receiver drop column rcompany"));
        }
        const std::string damagedBytes = zentra::test::slurp(folder.databasePath());

        zentra::AppState state;
        ScriptedDialogs dialogs;
        dialogs.answers = {Dialogs::Answer(answer)};
        RecordingShell shell;
        CQuorvelApp app(state, dialogs, shell);
        QCOMPARE(app.initInstance({"--home", QString::fromStdString(folder.root())}), std::optional<int>());
        QVERIFY(!dialogs.asked.empty());
        const auto &first = dialogs.asked.front();
        QVERIFY2(first.text.startsWith(QStringLiteral("数据库已损坏：") + QString::fromStdString(folder.databasePath())),
                 qPrintable(first.text));
        QCOMPARE(first.buttons, backup ? Dialogs::Buttons::OkCancel : Dialogs::Buttons::Ok);
        const bool restored = backup && answer == int(Dialogs::Answer::Ok);
        if (restored) {
            QCOMPARE(dialogs.asked.at(1).text, QStringLiteral("数据库还原成功!"));
            QVERIFY(zentra::checkDatabase(folder.databasePath()).good());
            QCOMPARE(zentra::test::slurp(folder.databasePath() + ".damaged"), damagedBytes);
            zentra::DbConnection db;
            QVERIFY(db.open(folder.databasePath()));
            QCOMPARE(db.query("select rname from receiver")[0].at(0), std::string("备份里的人"));
        } else {
            // What the panels then say of the damaged file is theirs.
            for (const auto &asked : dialogs.asked)
                QVERIFY(!asked.text.startsWith(QStringLiteral("数据库还原")));
            QCOMPARE(zentra::test::slurp(folder.databasePath()), damagedBytes);
        }
        // The window comes up either way.
        QVERIFY(app.mainFrame() && app.mainFrame()->isVisible());
        app.mainFrame()->hide();
    }

    void unusableDataFolderEndsWithMessage()
    {
        zentra::test::TempDir dir;
        zentra::test::spit(dir.file("file"), "not a folder");
        zentra::AppState state;
        ScriptedDialogs dialogs;
        RecordingShell shell;
        CQuorvelApp app(state, dialogs, shell);
        QCOMPARE(app.initInstance({"--home", QString::fromStdString(dir.file("file"))}), std::optional<int>(1));
        QVERIFY(!app.mainFrame());
        QCOMPARE(dialogs.asked.size(), std::size_t(1));
        QCOMPARE(dialogs.asked.back().icon, Dialogs::Icon::Error);
    }
};

QTEST_MAIN(CQuorvelAppTest)
#include "CQuorvelApp_test.moc"

// The clean confirmation as the user meets it: Enter alone answers No, and
// with Qt's Chinese catalogue its buttons read Qt's Chinese words.
#include "AnimatedButton.h"
#include "CleanPageFixture.h"
#include "QtTranslation.h"

#include <QPushButton>
#include <QTranslator>

using namespace clean_page_testing;

namespace {

// Takes every message box over as it is shown (before the fixture's
// answerer sees it), notes its buttons and presses Enter on it, as a user
// who only hits the key would.
class EnterOnEveryBox : public QObject {
public:
    struct Seen {
        QString title;
        QMessageBox::StandardButton default_button = QMessageBox::NoButton;
        QString yes_text;
        QString no_text;
    };
    QList<Seen> seen;

    EnterOnEveryBox() { qApp->installEventFilter(this); }
    ~EnterOnEveryBox() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* box = qobject_cast<QMessageBox*>(object);
        if (!box || event->type() != QEvent::Show || box->property("answered").toBool())
            return false;
        box->setProperty("answered", true);
        Seen s;
        s.title = box->windowTitle();
        if (QPushButton* d = box->defaultButton())
            s.default_button = box->standardButton(d);
        if (QAbstractButton* yes = box->button(QMessageBox::Yes))
            s.yes_text = yes->text();
        if (QAbstractButton* no = box->button(QMessageBox::No))
            s.no_text = no->text();
        seen << s;
        QPointer<QMessageBox> target(box);
        QTimer::singleShot(0, box, [target] {
            if (!target)
                return;
            QWidget* focus = target->focusWidget();
            QTest::keyClick(focus ? focus : target.data(), Qt::Key_Return);
        });
        return false;
    }
};

void populate(Fixture& f)
{
    f.file("C:\\Windows\\Prefetch\\A.pf", 2 * MiB);
    f.file("C:\\Users\\me\\AppData\\Local\\Temp\\t1.tmp", 1 * MiB);
}

}  // namespace

class ConfirmationTest : public QObject {
    Q_OBJECT
private slots:
    void enter_on_the_confirmation_does_not_clean();
    void the_buttons_read_qts_chinese_words();
};

void ConfirmationTest::enter_on_the_confirmation_does_not_clean()
{
    Fixture f;
    populate(f);
    MainWindow& w = f.w();
    f.show_clean_page();
    QVERIFY(f.scan_and_wait());
    const QString status = w.status_label->text();

    EnterOnEveryBox enter;
    f.click(w.clean_btn);
    QCOMPARE(enter.seen.size(), 1);
    QCOMPARE(enter.seen[0].title, QString("确认清理"));
    QCOMPARE(enter.seen[0].default_button, QMessageBox::No);
    QVERIFY(w.clean_thread == nullptr);
    QVERIFY(f.idle());
    QCOMPARE(w.status_label->text(), status);
    QVERIFY(!w.scan_results.empty());
    QVERIFY(f.exists("C:\\Windows\\Prefetch\\A.pf"));
    QVERIFY(f.exists("C:\\Users\\me\\AppData\\Local\\Temp\\t1.tmp"));
}

void ConfirmationTest::the_buttons_read_qts_chinese_words()
{
    Fixture f;
    populate(f);
    MainWindow& w = f.w();
    f.show_clean_page();
    QVERIFY(f.scan_and_wait());

    // As the start does; the catalogue comes with qttranslations5-l10n (scripts/setup.sh).
    QVERIFY2(QtTranslation::install(*qApp, QtTranslation::default_folder()),
             qPrintable("no qtbase_zh_CN.qm in " + QtTranslation::default_folder()));
    EnterOnEveryBox enter;
    f.click(w.clean_btn);
    for (QTranslator* t : qApp->findChildren<QTranslator*>(QString(), Qt::FindDirectChildrenOnly))
        delete t;  // the next test starts with Qt's English again
    QCOMPARE(enter.seen.size(), 1);
    QCOMPARE(enter.seen[0].yes_text, QString("是(&Y)"));
    QCOMPARE(enter.seen[0].no_text, QString("否(&N)"));
    QVERIFY(w.clean_thread == nullptr);
}

QTEST_MAIN(ConfirmationTest)
#include "ConfirmationTest.moc"

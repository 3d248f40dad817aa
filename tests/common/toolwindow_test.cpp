// The window frame: single instance, dock set-up, fresh window after closing, and the
// handler boundary.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <mudbox/mudbox.h>

#include <new>
#include <stdexcept>

#include "common/toolwindow.h"
#include "support/hosttest.h"

namespace {

// A form as uic would write it: title and size on the contents widget, one field.
struct Ui_ProbeForm {
    QVBoxLayout* vlay_form;
    QDoubleSpinBox* dspin_value;

    void setupUi(QWidget* pForm) {
        if (pForm->objectName().isEmpty()) pForm->setObjectName(QStringLiteral("ProbeForm"));
        pForm->resize(250, 108);
        vlay_form = new QVBoxLayout(pForm);
        dspin_value = new QDoubleSpinBox(pForm);
        dspin_value->setObjectName(QStringLiteral("dspin_value"));
        dspin_value->setValue(1.0);
        vlay_form->addWidget(dspin_value);
        pForm->setWindowTitle(QStringLiteral("Probe Window"));
    }
};

class ProbeWindow : public QDockWidget {
public:
    static ProbeWindow* sProbeWindow;
    Ui_ProbeForm* ui;

    ProbeWindow(QWidget* pParent, Qt::WindowFlags eFlags) : QDockWidget(pParent, eFlags), ui(new Ui_ProbeForm) {
        setUpToolWindow(this, ui);
    }
    ~ProbeWindow() override {
        sProbeWindow = nullptr;
        delete ui;
    }
};

ProbeWindow* ProbeWindow::sProbeWindow = nullptr;

int probeWindowCount() { return mudbox::TheKernel()->Interface()->MainWindow()->findChildren<ProbeWindow*>().size(); }

void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class ToolWindowTest : public HostTest {
protected:
    void TearDown() override {
        delete ProbeWindow::sProbeWindow;
        HostTest::TearDown();
    }
};

}  // namespace

TEST_F(ToolWindowTest, ShowKeepsOneWindowAndSetsItUp) {
    showToolWindow(ProbeWindow::sProbeWindow);
    ProbeWindow* pFirst = ProbeWindow::sProbeWindow;
    ASSERT_NE(pFirst, nullptr);
    showToolWindow(ProbeWindow::sProbeWindow);
    EXPECT_EQ(ProbeWindow::sProbeWindow, pFirst);
    EXPECT_EQ(probeWindowCount(), 1);

    EXPECT_TRUE(pFirst->isVisible());
    EXPECT_EQ(pFirst->parentWidget(), kernel()->Interface()->MainWindow());
    // Floating turns the dock into a tool window of the main window, above it.
    EXPECT_TRUE(pFirst->isWindow());
    EXPECT_EQ(pFirst->windowType(), Qt::Tool);
    EXPECT_TRUE(pFirst->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(pFirst->isFloating());
    EXPECT_EQ(pFirst->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    EXPECT_EQ(pFirst->windowTitle(), QStringLiteral("Probe Window"));
    EXPECT_EQ(pFirst->size(), QSize(250, 108));
    ASSERT_NE(pFirst->widget(), nullptr);
    EXPECT_EQ(pFirst->widget()->objectName(), QStringLiteral("ProbeForm"));
    EXPECT_EQ(pFirst->widget()->parentWidget(), pFirst);
    // Never docked into the host's main window.
    EXPECT_EQ(kernel()->Interface()->MainWindow()->dockWidgetArea(pFirst), Qt::NoDockWidgetArea);
}

TEST_F(ToolWindowTest, ClosingDiscardsTheWindowAndTheNextShowBuildsAFreshOne) {
    showToolWindow(ProbeWindow::sProbeWindow);
    QPointer<ProbeWindow> pOld = ProbeWindow::sProbeWindow;
    pOld->ui->dspin_value->setValue(7.5);

    ASSERT_TRUE(pOld->close());
    flushDeletes();
    EXPECT_TRUE(pOld.isNull());
    EXPECT_EQ(ProbeWindow::sProbeWindow, nullptr);
    EXPECT_EQ(probeWindowCount(), 0);

    showToolWindow(ProbeWindow::sProbeWindow);
    ASSERT_NE(ProbeWindow::sProbeWindow, nullptr);
    EXPECT_EQ(ProbeWindow::sProbeWindow->ui->dspin_value->value(), 1.0);
    EXPECT_EQ(probeWindowCount(), 1);
}

TEST_F(ToolWindowTest, GuardedHandlerTurnsEachFailureIntoOneErrorBox) {
    struct Case {
        const char* sName;
        std::function<void()> fHandler;
        QString sExpected;
    };
    const Case aCases[] = {
        {"host allocation error", [] { throw &mudbox::Error::s_cBadAlloc; },
         QStringLiteral("Not enough memory to complete this action.")},
        {"std::bad_alloc", [] { throw std::bad_alloc(); }, QStringLiteral("Not enough memory to complete this action.")},
        {"std::runtime_error", [] { throw std::runtime_error("Level set is empty."); },
         QStringLiteral("The action could not be completed: Level set is empty.")},
    };
    for (const Case& c : aCases) {
        kernel()->Interface()->ClearMessages();
        EXPECT_NO_THROW(runGuarded(c.fHandler)) << c.sName;
        ASSERT_EQ(messages().size(), 1) << c.sName;
        EXPECT_EQ(messages().first(), c.sExpected) << c.sName;
        const auto& m = kernel()->Interface()->Messages().first();
        EXPECT_EQ(m.iType, mudbox::Interface::msgError) << c.sName;
        EXPECT_EQ(m.sTitle, QStringLiteral("Orvanta Error")) << c.sName;
    }

    kernel()->Interface()->ClearMessages();
    bool bRan = false;
    runGuarded([&] { bRan = true; });
    EXPECT_TRUE(bRan);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(ToolWindowTest, GuardedConnectionKeepsExceptionsOutOfTheEventLoop) {
    QPushButton cButton;
    cButton.show();
    int iPresses = 0;
    connectGuarded(&cButton, &QAbstractButton::clicked, &cButton, [&] {
        ++iPresses;
        throw &mudbox::Error::s_cBadAlloc;
    });
    QTest::mouseClick(&cButton, Qt::LeftButton);
    cButton.click();
    EXPECT_EQ(iPresses, 2);
    EXPECT_EQ(messages(), QStringList({QStringLiteral("Not enough memory to complete this action."),
                                       QStringLiteral("Not enough memory to complete this action.")}));
}

// The window frame: single instance, dock set-up, fresh window after closing, the
// handler boundary, and tool windows that open with their whole form in view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFont>
#include <QFontMetrics>
#include <QMainWindow>
#include <QPointer>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <mudbox/mudbox.h>

#include <functional>
#include <string>
#include <new>
#include <stdexcept>

#include "common/messages.h"
#include "common/toolwindow.h"
#include "curvesweep/curvesweep.h"
#include "meshextract/meshextract.h"
#include "objectalign/objectalign.h"
#include "ziderarez/ziderarez.h"
#include "ziderarez/ziderarezwindow.h"
#include "support/hosttest.h"

namespace {

// A form as uic would write it: title and size on the contents widget, one field.
struct Ui_ProbeForm {
    // Member pointers as uic lays them out. setupUi creates both, parented to the form.
    QVBoxLayout* vlay_form;
    QDoubleSpinBox* dspin_value;

    // The object name is set only when none is given. Size and title go on the form, and the dock
    // is expected to take both over (250 x 108, "Probe Window").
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

// A tool window built like the plugin windows: a static instance pointer that showToolWindow
// fills, and a destructor that clears it so a closed window is rebuilt on the next show.
class ProbeWindow : public QDockWidget {
public:
    static ProbeWindow* sProbeWindow;
    Ui_ProbeForm* ui;

    ProbeWindow(QWidget* pParent, Qt::WindowFlags eFlags) : QDockWidget(pParent, eFlags), ui(new Ui_ProbeForm) {
        // setUpToolWindow makes the form the dock's widget and gives the dock the form's title and
        // size, as ShowKeepsOneWindowAndSetsItUp checks.
        setUpToolWindow(this, ui);
    }
    ~ProbeWindow() override {
        // Resetting the static pointer here lets the close test see nullptr once the deferred
        // delete has run.
        sProbeWindow = nullptr;
        delete ui;
    }
};

ProbeWindow* ProbeWindow::sProbeWindow = nullptr;

// Counts ProbeWindow children of the host's main window, so a duplicate or a leftover window shows
// up.
int probeWindowCount() { return mudbox::TheKernel()->Interface()->MainWindow()->findChildren<ProbeWindow*>().size(); }

// Closing a WA_DeleteOnClose widget only posts a deferred delete. Sending those events now runs
// the deletion without an event loop.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class ToolWindowTest : public HostTest {
protected:
    // Deletes any window a test left open before HostTest tears down the host. Deleting nullptr
    // does nothing, and the destructor resets the pointer.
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
    // With the pointer already set, a second show reuses the window instead of building another.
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
    // 7.5 is set on the old window so the fresh one can be told apart: it shows setupUi's 1.0.
    pOld->ui->dspin_value->setValue(7.5);

    ASSERT_TRUE(pOld->close());
    flushDeletes();
    // QPointer turns null once the widget is deleted, which proves close discarded it rather than
    // hiding it.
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
    // The host's allocation error is thrown as a pointer to a static object. runGuarded must
    // therefore catch a pointer type as well as the standard exceptions. A runtime_error's what()
    // text follows kActionFailed after ": ".
    const Case aCases[] = {
        {"host allocation error", [] { throw &mudbox::Error::s_cBadAlloc; },
         QString(msg::kNotEnoughMemory)},
        {"std::bad_alloc", [] { throw std::bad_alloc(); }, QString(msg::kNotEnoughMemory)},
        {"std::runtime_error", [] { throw std::runtime_error("Level set is empty."); },
         QString(msg::kActionFailed) + QStringLiteral(": Level set is empty.")},
    };
    for (const Case& c : aCases) {
        kernel()->Interface()->ClearMessages();
        EXPECT_NO_THROW(runGuarded(c.fHandler)) << c.sName;
        // Exactly one message per failure, of error type and under kErrorTitle.
        ASSERT_EQ(messages().size(), 1) << c.sName;
        EXPECT_EQ(messages().first(), c.sExpected) << c.sName;
        const auto& m = kernel()->Interface()->Messages().first();
        EXPECT_EQ(m.iType, mudbox::Interface::msgError) << c.sName;
        EXPECT_EQ(m.sTitle, QString(msg::kErrorTitle)) << c.sName;
    }

    kernel()->Interface()->ClearMessages();
    bool bRan = false;
    // A handler that returns normally runs and posts nothing.
    runGuarded([&] { bRan = true; });
    EXPECT_TRUE(bRan);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(ToolWindowTest, GuardedConnectionKeepsExceptionsOutOfTheEventLoop) {
    QPushButton cButton;
    cButton.show();
    int iPresses = 0;
    // The slot throws on every click. Two messages after a real mouse click and a programmatic
    // click() show that each delivery was caught and neither left the event loop.
    connectGuarded(&cButton, &QAbstractButton::clicked, &cButton, [&] {
        ++iPresses;
        throw &mudbox::Error::s_cBadAlloc;
    });
    QTest::mouseClick(&cButton, Qt::LeftButton);
    cButton.click();
    EXPECT_EQ(iPresses, 2);
    EXPECT_EQ(messages(), QStringList({QString(msg::kNotEnoughMemory),
                                       QString(msg::kNotEnoughMemory)}));
}

namespace {

// What a user sees of a widget: its rectangle in window coordinates, cut by every
// ancestor up to the window (scroll areas' viewports included).
QRect visiblePart(const QWidget* p, const QWidget* pWindow) {
    // Starts from the widget's own rectangle in window coordinates and intersects it with each
    // ancestor's rectangle, then with the window's. Equality with the unclipped rectangle means
    // nothing cuts it.
    QRect r(p->mapTo(pWindow, QPoint(0, 0)), p->size());
    for (const QWidget* a = p->parentWidget(); a && a != pWindow; a = a->parentWidget())
        r &= QRect(a->mapTo(pWindow, QPoint(0, 0)), a->size());
    return r & pWindow->rect();
}

// The text a label, button or group box shows, and the width it is given for it.
bool textOf(const QWidget* p, QString& sText, int& iWidth) {
    if (auto* l = qobject_cast<const QLabel*>(p)) {
        sText = l->text();
        // The label's usable width is its contents width less the margin on both sides and the
        // indent. qMax keeps the default indent of -1 from adding width.
        iWidth = l->contentsRect().width() - 2 * qMax(0, l->margin()) - qMax(0, l->indent());
    } else if (auto* b = qobject_cast<const QAbstractButton*>(p)) {
        sText = b->text();
        iWidth = b->contentsRect().width();
    } else if (auto* g = qobject_cast<const QGroupBox*>(p)) {
        sText = g->title();
        iWidth = g->contentsRect().width();
    } else {
        // Any other widget carries no text this test checks.
        return false;
    }
    return true;
}

// The title a tool window should carry, and a function that opens it and returns its dock.
struct ToolWindowKind {
    const char* sTitle;
    std::function<QDockWidget*()> fOpen;
};

}  // namespace

TEST_F(ToolWindowTest, EveryToolWindowOpensWithEachLabelAndButtonWhole) {
    const ToolWindowKind aKinds[] = {
        {"ZideRarez", [] { showZideRarez(); return static_cast<QDockWidget*>(ZideRarez::sZideRarez); }},
        {"Curve Sweep", [] { showCurveSweep(); return static_cast<QDockWidget*>(CurveSweep::sCurveSweep); }},
        {"Mesh Extract", [] { showMeshExtract(); return static_cast<QDockWidget*>(MeshExtract::sMeshExtract); }},
        {"Object Align", [] { showObjectAlign(); return static_cast<QDockWidget*>(ObjectAlign::sObjectAlign); }},
    };
    // Gives the application back its font however the test ends.
    struct FontKeeper {
        // A copy of the application font taken at the start. The destructor restores it even when
        // an ASSERT leaves the test early.
        const QFont cFont = QApplication::font();
        ~FontKeeper() { QApplication::setFont(cFont); }
    } cKeeper;
    const QFont& cPlatformFont = cKeeper.cFont;
    // The platform's own font, the stand-in host's 13-pixel interface font, a large one.
    for (int iPixels : {0, 13, 20}) {
        QFont cFont = cPlatformFont;
        // 0 keeps the platform font as it is. Only 13 and 20 set a pixel size.
        if (iPixels) cFont.setPixelSize(iPixels);
        QApplication::setFont(cFont);
        for (const ToolWindowKind& k : aKinds) {
            // The trace gives the font's metric height rather than the pixel size set, so the
            // platform-font round also shows a number.
            SCOPED_TRACE(std::string(k.sTitle) + ", font of " + std::to_string(QFontMetrics(cFont).height()) + " px");
            QPointer<QDockWidget> w = k.fOpen();
            ASSERT_FALSE(w.isNull());
            // Processing events lets layouts and the show finish before any geometry is read.
            QCoreApplication::processEvents();
            EXPECT_EQ(w->windowTitle(), QString::fromLatin1(k.sTitle));
            for (const QScrollArea* a : w->findChildren<QScrollArea*>()) {
                EXPECT_FALSE(a->horizontalScrollBar()->isVisible()) << a->objectName().toStdString();
                EXPECT_FALSE(a->verticalScrollBar()->isVisible()) << a->objectName().toStdString();
            }
            for (const QWidget* p : w->findChildren<QWidget*>()) {
                QString sText;
                int iWidth = 0;
                // Only visible widgets with non-empty label, button or group-box text are checked.
                if (!p->isVisibleTo(w) || !textOf(p, sText, iWidth) || sText.isEmpty()) continue;
                SCOPED_TRACE(p->objectName().toStdString() + " \"" + sText.toStdString() + "\"");
                // The text's advance in the widget's own font must fit the width textOf worked out
                // for it.
                EXPECT_LE(p->fontMetrics().horizontalAdvance(sText), iWidth);
                // Wholly in view: neither the window nor a scroll area cuts it.
                if (!qobject_cast<const QGroupBox*>(p)) {
                    EXPECT_EQ(visiblePart(p, w), QRect(p->mapTo(w, QPoint(0, 0)), p->size()));
                }
            }
            // Each window is deleted before the next kind opens, so no two tool windows are up at
            // once.
            delete w;
        }
    }
}

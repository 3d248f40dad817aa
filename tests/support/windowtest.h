// Fixture for a tool window: a fresh kernel and the window opened through its show
// function for each test; the window is deleted afterwards.
#pragma once

#include <QAbstractButton>
#include <QString>

#include "support/hosttest.h"

template <class Window, Window*& rInstance, void (*pShow)()>
class ToolWindowTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        pShow();
        w = rInstance;
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override {
        delete rInstance;
        HostTest::TearDown();
    }

    // The named child widget (a test failure when there is none).
    template <class W>
    W* child(const QString& sName) const {
        W* p = w->template findChild<W*>(sName);
        EXPECT_NE(p, nullptr) << sName.toStdString();
        return p;
    }
    template <class W>
    W* child(const char* sName) const {
        return child<W>(QString::fromLatin1(sName));
    }
    void click(const char* sButton) const { child<QAbstractButton>(sButton)->click(); }

    Window* w = nullptr;
};

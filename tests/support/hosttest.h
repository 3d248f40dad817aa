// Fixture for tests against the stand-in host: every test starts from a fresh kernel
// (empty scene, empty history, no messages, no memory limit).
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <mudbox/mudbox.h>

class HostTest : public ::testing::Test {
protected:
    void SetUp() override { mudbox::TheKernel()->Reset(); }
    void TearDown() override { mudbox::TheKernel()->Reset(); }

    static mudbox::Kernel* kernel() { return mudbox::TheKernel(); }
    static mudbox::Scene* scene() { return mudbox::TheKernel()->Scene(); }
    // Texts of the message boxes shown so far.
    static QStringList messages() {
        QStringList a;
        for (const auto& m : mudbox::TheKernel()->Interface()->Messages()) a << m.sText;
        return a;
    }
};

// Work larger than the memory the process may have is refused before it starts, and work
// that fits the estimate runs through under a cap of just that estimate. Each press runs
// in a child process with its address space capped.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "common/messages.h"
#include "common/memorybudget.h"
#include "support/memorycap.h"
#include "support/scenestate.h"
#include "windowfixture.h"
#include "ziderarez/levelsetcheck.h"

using mudbox::Geometry;
using mudbox::Vector;
namespace builders = mudbox::builders;

namespace {

class MemoryRefusalTest : public ZideWindowTest {
protected:
    void SetUp() override {
        ZideWindowTest::SetUp();
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
    static Geometry* ball(float fRadius, const Vector& vAt, const QString& sName = "Ball") {
        Geometry* g = builders::AddGeometry(builders::SphereMesh(fRadius, 24, builders::Faces::Quads), sName, vAt);
        g->Transformation()->SetRotation(Vector(20, 35, 10));
        return g;
    }
    void setUp(int iDensity, bool bSplit) {
        child<QSpinBox>("spin_density")->setValue(iDensity);
        child<QCheckBox>("chk_zaroduv_split")->setChecked(bSplit);
    }
};

// Each of these needs many gigabytes; under a cap of 1 GB each ends in the memory
// message, with the scene, the history and the chosen objects as they were.
TEST_F(MemoryRefusalTest, WorkBeyondTheCapIsRefusedBeforeItStarts) {
    if (kSanitizedBuild) GTEST_SKIP() << "sanitizers reserve address space of their own";
    const struct {
        const char* sCase;
        std::function<void()> fSetUp;
        const char* sButton;
    } aCases[] = {
        {"ZoraZore of a radius-200 ball at density 10",
         [this] {
             setUp(10, false);
             scene()->SetActiveGeometry(ball(200, Vector()));
         },
         "btn_zorazore"},
        {"VozeZori of two radius-100 balls at density 10",
         [this] {
             setUp(10, false);
             choose(ball(100, Vector(-50, 0, 0), "A"), ball(100, Vector(50, 0, 0), "B"));
         },
         "btn_bool_union"},
        {"ZaroDuv split of a radius-100 ball at density 10",
         [this] {
             setUp(10, true);
             scene()->SetActiveGeometry(ball(100, Vector()));
             builders::AddViewCurve({Vector(0, 0, 0), Vector(50, 0, 0), Vector(50, 50, 0), Vector(0, 50, 0)}, true);
         },
         "btn_zaroduv"},
    };
    for (const auto& c : aCases) {
        auto press = [&] {
            c.fSetUp();
            const SceneState before = SceneState::now();
            const QString sLabels = labels();
            capAddressSpace(std::size_t(1) << 30);
            click(c.sButton);
            const bool bSound = messages() == QStringList{QString(msg::kNotEnoughMemory)} &&
                                SceneState::now() == before && labels() == sLabels;
            std::fprintf(stderr, "%s\n", bSound ? "scene-unchanged" : "scene-changed");
            std::_Exit(0);
        };
        EXPECT_EXIT(press(), ::testing::ExitedWithCode(0), "scene-unchanged") << c.sCase;
    }
}

// Thin and flat objects whose band needs far more than their area suggests: under an
// 8 GB cap each ends in the memory message or a result, and the process ends normally.
TEST_F(MemoryRefusalTest, ThinObjectsEndNormallyUnderAnEightGigabyteCap) {
    if (kSanitizedBuild) GTEST_SKIP() << "sanitizers reserve address space of their own";
    auto needle = [] {
        return builders::AddGeometry(builders::BoxMesh(Vector(1e5f, 1e-3f, 1e-3f), 2, builders::Faces::Quads), "Needle");
    };
    const struct {
        const char* sCase;
        std::function<void()> fSetUp;
        const char* sButton;
    } aCases[] = {
        {"ZoraZore of a needle", [&] { scene()->SetActiveGeometry(needle()); }, "btn_zorazore"},
        {"ZoraZore of a folded sheet",
         [] {
             scene()->SetActiveGeometry(builders::AddGeometry(
                 builders::MeshFromLists({Vector(0, 0, 0), Vector(5e4f, 0, 0), Vector(1e5f, 0, 0)}, {{0, 1, 2}, {0, 2, 1}},
                                         builders::Faces::Triangles),
                 "Pillow"));
         },
         "btn_zorazore"},
        {"VozeZori union of a needle and a box",
         [&] { choose(needle(), builders::AddGeometry(builders::BoxMesh(Vector(4, 4, 4), 2, builders::Faces::Quads), "Box")); },
         "btn_bool_union"},
    };
    for (const auto& c : aCases) {
        auto press = [&] {
            setUp(10, false);
            c.fSetUp();
            rlimit cLimit;
            getrlimit(RLIMIT_AS, &cLimit);
            cLimit.rlim_cur = 8000000ull * 1024ull;
            wakeAllWorkers();
            setrlimit(RLIMIT_AS, &cLimit);
            click(c.sButton);
            const bool bSound = messages() == QStringList{QString(msg::kNotEnoughMemory)} ||
                                (messages().isEmpty() && kernel()->UndoCount() == 1);
            std::fprintf(stderr, "%s\n", bSound ? "ended-soundly" : qPrintable(messages().join('|')));
            std::_Exit(0);
        };
        EXPECT_EXIT(press(), ::testing::ExitedWithCode(0), "ended-soundly") << c.sCase;
    }
}

// Work of a few hundred megabytes, under a cap of exactly its estimate: it is not
// refused, it completes (an estimate below the address space it needs would end the
// child), and the rise of the resident set's peak stays within the estimate.
TEST_F(MemoryRefusalTest, WorkWithinItsEstimateRunsThrough) {
    if (kSanitizedBuild) GTEST_SKIP() << "sanitizers reserve address space of their own";
    const struct {
        const char* sCase;
        std::function<std::vector<Geometry*>()> fSetUp;
        const char* sButton;
    } aCases[] = {
        {"ZoraZore of a radius-30 ball at density 10",
         [this] {
             setUp(10, false);
             Geometry* g = ball(30, Vector(3, 1, 2));
             scene()->SetActiveGeometry(g);
             return std::vector<Geometry*>{g};
         },
         "btn_zorazore"},
        {"VozeZori of two radius-20 balls at density 10",
         [this] {
             setUp(10, false);
             Geometry* a = ball(20, Vector(-8, 0, 0), "A");
             Geometry* b = ball(20, Vector(8, 0, 0), "B");
             choose(a, b);
             return std::vector<Geometry*>{a, b};
         },
         "btn_bool_union"},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.sCase);
        auto estimate = [&] {
            const std::vector<Geometry*> aInputs = c.fSetUp();
            std::vector<LevelSetSurvey> aSurveys;
            for (Geometry* g : aInputs) aSurveys.push_back(getLevelSetSurvey(*g));
            std::vector<const LevelSetSurvey*> aPointers;
            for (const LevelSetSurvey& s : aSurveys) aPointers.push_back(&s);
            return getLevelSetWorkBytes(aPointers, ZideRarez::getVoxelSize(10));
        };
        const std::uint64_t iBytes = estimate();
        kernel()->Reset();
        ASSERT_LT(iBytes, std::uint64_t(1) << 30);
        auto press = [&] {
            estimate();
            capAddressSpace(iBytes);
            countOnlyAddressSpace();
            resetResidentPeak();
            const std::size_t iResident = statusBytes("VmRSS");
            click(c.sButton);
            const std::size_t iRise = statusBytes("VmHWM") - iResident;
            const bool bDone = messages().isEmpty() && kernel()->UndoCount() == 1;
            std::fprintf(stderr, "%s, resident peak %zu MB of %zu MB estimated\n",
                         bDone ? "work-done" : qPrintable(messages().join('|')), iRise >> 20,
                         static_cast<std::size_t>(iBytes >> 20));
            std::fprintf(stderr, "%s\n", bDone && iRise <= iBytes ? "within-estimate" : "beyond-estimate");
            std::_Exit(0);
        };
        EXPECT_EXIT(press(), ::testing::ExitedWithCode(0), "within-estimate");
    }
}

}  // namespace

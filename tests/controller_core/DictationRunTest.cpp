#include "controller/DictationRun.h"

#include "support/DictationRunWrites.h"

#include <gtest/gtest.h>

#include <QMetaProperty>

#include <map>
#include <set>
#include <string>
#include <type_traits>

namespace zv::test {

// Which writer classes offer a member: each setter must be on exactly one.
#define ZV_WRITER_PROBE(member)                                                                              \
    template <class W> constexpr bool has_##member = requires {                                              \
        &W::member;                                                                                          \
    };                                                                                                       \
    constexpr int writersOf_##member = int(has_##member<DictationRuns::AdmissionWrites>) +                   \
                                       int(has_##member<DictationRuns::PipelineWrites>) +                    \
                                       int(has_##member<DictationRuns::LiveDriverWrites>) +                  \
                                       int(has_##member<DictationRuns::AgentCaptureWrites>) +                \
                                       int(has_##member<DictationRuns::ResultsWrites>);                      \
    constexpr const char* writerOf_##member =                                                                \
        has_##member<DictationRuns::AdmissionWrites>      ? "admission"                                      \
        : has_##member<DictationRuns::PipelineWrites>     ? "pipeline"                                       \
        : has_##member<DictationRuns::LiveDriverWrites>   ? "live driver"                                    \
        : has_##member<DictationRuns::AgentCaptureWrites> ? "agent capture"                                  \
        : has_##member<DictationRuns::ResultsWrites>      ? "results"                                        \
                                                          : "nobody";

ZV_WRITER_PROBE(setEnabled)
ZV_WRITER_PROBE(setAnchorTransport)
ZV_WRITER_PROBE(setAnchorPID)
ZV_WRITER_PROBE(setHotkeyToken)
ZV_WRITER_PROBE(setHardwareStartProduct)
ZV_WRITER_PROBE(setPrecedingContext)
ZV_WRITER_PROBE(setFollowingContext)
ZV_WRITER_PROBE(setEditOverride)
ZV_WRITER_PROBE(setForcedAssistant)
ZV_WRITER_PROBE(setCollectionStopApplication)
ZV_WRITER_PROBE(setCollectionStopTarget)
ZV_WRITER_PROBE(setStyleStopApplication)
ZV_WRITER_PROBE(setTextModuleTarget)
ZV_WRITER_PROBE(setTextModuleAnchorGuard)
ZV_WRITER_PROBE(nextRunSerial)
ZV_WRITER_PROBE(nextInsertCallbackEpoch)
ZV_WRITER_PROBE(nextClickInsertionGeneration)
ZV_WRITER_PROBE(nextCollectionStop)
ZV_WRITER_PROBE(setOutputMode)
ZV_WRITER_PROBE(setAssistantUpgrade)
ZV_WRITER_PROBE(setAssistantStage)
ZV_WRITER_PROBE(setCursorStage)
ZV_WRITER_PROBE(setTranslationRestart)
ZV_WRITER_PROBE(setTranslationRestartTask)
ZV_WRITER_PROBE(setFnDemoUnlocked)
ZV_WRITER_PROBE(setAgentCapture)
ZV_WRITER_PROBE(setNeedsAccessibility)
ZV_WRITER_PROBE(setDemoRequiresSelection)
ZV_WRITER_PROBE(setPracticeModuleSlug)
ZV_WRITER_PROBE(setTextModuleStop)
ZV_WRITER_PROBE(setPanelLiveDelivered)
ZV_WRITER_PROBE(outcome)
ZV_WRITER_PROBE(record)
ZV_WRITER_PROBE(setDictationID)
ZV_WRITER_PROBE(beginRun)

#undef ZV_WRITER_PROBE

// Only the owning stage builds its writer; whoever else holds the run cannot.
static_assert(!std::is_constructible_v<DictationRuns::AdmissionWrites, DictationRuns&>);
static_assert(!std::is_constructible_v<DictationRuns::PipelineWrites, DictationRuns&>);
static_assert(!std::is_constructible_v<DictationRuns::LiveDriverWrites, DictationRuns&>);
static_assert(!std::is_constructible_v<DictationRuns::AgentCaptureWrites, DictationRuns&>);
static_assert(!std::is_constructible_v<DictationRuns::ResultsWrites, DictationRuns&>);

// A fresh run at each start belongs to the admission alone.
static_assert(writersOf_beginRun == 1 && has_beginRun<DictationRuns::AdmissionWrites>);

TEST(DictationRun, EveryPropertyIsReadOnlyAndWrittenByExactlyOneStage) {
    struct Writer {
        const char* expected;
        const char* actual;
        int count;
    };
#define ZV_ROW(property, member, owner)                                                                      \
    {                                                                                                        \
        property, {                                                                                          \
            owner, writerOf_##member, writersOf_##member                                                     \
        }                                                                                                    \
    }
    const std::multimap<std::string, Writer> table = {
        ZV_ROW("enabled", setEnabled, "admission"),
        ZV_ROW("anchorTransport", setAnchorTransport, "admission"),
        ZV_ROW("anchorPID", setAnchorPID, "admission"),
        ZV_ROW("hotkeyToken", setHotkeyToken, "admission"),
        ZV_ROW("hardwareStartProduct", setHardwareStartProduct, "admission"),
        ZV_ROW("precedingContext", setPrecedingContext, "admission"),
        ZV_ROW("followingContext", setFollowingContext, "admission"),
        ZV_ROW("editOverride", setEditOverride, "admission"),
        ZV_ROW("forcedAssistant", setForcedAssistant, "admission"),
        ZV_ROW("collectionStopApplication", setCollectionStopApplication, "admission"),
        ZV_ROW("collectionStopTarget", setCollectionStopTarget, "admission"),
        ZV_ROW("styleStopApplication", setStyleStopApplication, "admission"),
        ZV_ROW("textModuleTarget", setTextModuleTarget, "admission"),
        ZV_ROW("textModuleAnchorGuard", setTextModuleAnchorGuard, "admission"),
        ZV_ROW("runSerial", nextRunSerial, "admission"),
        ZV_ROW("insertCallbackEpoch", nextInsertCallbackEpoch, "admission"),
        ZV_ROW("clickInsertionGeneration", nextClickInsertionGeneration, "admission"),
        ZV_ROW("collectionStopSerial", nextCollectionStop, "admission"),
        ZV_ROW("outputMode", setOutputMode, "admission"),
        ZV_ROW("assistantUpgrade", setAssistantUpgrade, "admission"),
        ZV_ROW("assistantStage", setAssistantStage, "admission"),
        ZV_ROW("cursorStage", setCursorStage, "admission"),
        ZV_ROW("translationRestart", setTranslationRestart, "admission"),
        ZV_ROW("translationRestart", setTranslationRestartTask, "admission"),
        ZV_ROW("fnDemoUnlocked", setFnDemoUnlocked, "admission"),
        ZV_ROW("agentCapture", setAgentCapture, "agent capture"),
        ZV_ROW("needsAccessibility", setNeedsAccessibility, "pipeline"),
        ZV_ROW("demoRequiresSelection", setDemoRequiresSelection, "pipeline"),
        ZV_ROW("practiceModuleSlug", setPracticeModuleSlug, "pipeline"),
        ZV_ROW("textModuleStop", setTextModuleStop, "live driver"),
        ZV_ROW("panelLiveDelivered", setPanelLiveDelivered, "live driver"),
        ZV_ROW("outcome", outcome, "results"),
        ZV_ROW("record", record, "admission"),
        ZV_ROW("dictationID", setDictationID, "admission"),
    };
#undef ZV_ROW

    // The run's properties and those of the pipeline's life that the runs hold.
    std::set<std::string> published;
    for (const QMetaObject* meta : {&DictationRun::staticMetaObject, &DictationRuns::staticMetaObject}) {
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            const std::string name = property.name();
            EXPECT_TRUE(published.insert(name).second) << name << " is held twice";
            EXPECT_FALSE(property.isWritable()) << name << " can be set from outside its stage";
            const auto [first, last] = table.equal_range(name);
            EXPECT_NE(first, last) << name << " has no writer in the table";
            for (auto it = first; it != last; ++it) {
                EXPECT_EQ(it->second.count, 1) << name << " is written by " << it->second.count << " stages";
                EXPECT_STREQ(it->second.actual, it->second.expected) << name;
            }
        }
    }
    for (const auto& [name, writer] : table)
        EXPECT_TRUE(published.contains(name)) << name << " is not a property of the run";
}

// A start makes a new run: what the last one recorded and decided is gone, the switches and the
// counters run on, and what was written for the dictation before its start goes with it.
TEST(DictationRun, AStartMakesANewRunAndKeepsThePipelinesState) {
    DictationRuns runs;
    const auto admission = admissionWrites(runs);
    admission.setEnabled(true);
    admission.setFnDemoUnlocked(true);
    admission.nextRunSerial();
    admission.nextInsertCallbackEpoch();
    admission.nextClickInsertionGeneration();
    admission.nextCollectionStop();
    const auto pipeline = pipelineWrites(runs);
    pipeline.setNeedsAccessibility(true);
    pipeline.setDemoRequiresSelection(true);
    pipeline.setPracticeModuleSlug(QStringLiteral("medical"));

    admission.record().module = QStringLiteral("email");
    admission.setForcedAssistant(true);
    admission.setHotkeyToken(7);
    resultsWrites(runs).outcome().rawResult = QStringLiteral("alt");
    liveDriverWrites(runs).setPanelLiveDelivered(true);
    // What the dictation about to start was given, and what the last stop left for its delivery.
    admission.setHardwareStartProduct(DictationDeviceProduct{});
    admission.setOutputMode(DictationOutputMode::direct);
    admission.setTranslationRestart(TranslationRestart{5, 9, std::nullopt});
    admission.setStyleStopApplication(RunningApplication{});
    agentCaptureWrites(runs).setAgentCapture(true);
    const QUuid lastDictation = QUuid::createUuid();
    admission.setDictationID(lastDictation);

    const DictationRun* last = &runs.current();
    const DictationRun& held = runs.current();
    admission.beginRun();
    const DictationRun& run = runs.current();
    EXPECT_NE(&run, last);
    EXPECT_EQ(held.record().module, QStringLiteral("email")) << "a run read before the start stays readable";

    EXPECT_FALSE(run.record().module);
    EXPECT_TRUE(run.outcome().rawResult.isEmpty());
    EXPECT_FALSE(run.forcedAssistant());
    EXPECT_FALSE(run.hotkeyToken());
    EXPECT_FALSE(run.panelLiveDelivered());

    EXPECT_TRUE(run.hardwareStartProduct());
    EXPECT_EQ(run.outputMode(), DictationOutputMode::direct);
    ASSERT_TRUE(run.translationRestart());
    EXPECT_EQ(run.translationRestart()->token, std::optional<std::int64_t>(9));
    EXPECT_TRUE(run.styleStopApplication());
    EXPECT_TRUE(run.agentCapture());
    EXPECT_EQ(run.dictationID(), lastDictation)
        << "the last dictation's id until the session starts the new one";

    EXPECT_TRUE(runs.enabled());
    EXPECT_TRUE(runs.fnDemoUnlocked());
    EXPECT_TRUE(runs.needsAccessibility());
    EXPECT_TRUE(runs.demoRequiresSelection());
    EXPECT_EQ(runs.practiceModuleSlug(), std::optional<QString>(QStringLiteral("medical")));
    EXPECT_EQ(runs.runSerial(), 1u);
    EXPECT_EQ(runs.insertCallbackEpoch(), 1);
    EXPECT_EQ(runs.clickInsertionGeneration(), 1);
    EXPECT_EQ(runs.collectionStopSerial(), 1u);

    // The writers write the new run.
    admission.record().module = QStringLiteral("legal");
    EXPECT_EQ(runs.current().record().module, QStringLiteral("legal"));
    EXPECT_EQ(held.record().module, QStringLiteral("email"));
}

} // namespace zv::test

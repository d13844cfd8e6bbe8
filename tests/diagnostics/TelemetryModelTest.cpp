#include "diagnostics/TelemetryBodies.h"
#include "diagnostics/TelemetryEvent.h"
#include "diagnostics/ZVDiag.h"
#include "foundation/AppInfo.h"
#include "foundation/UserDefaults.h"

#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <thread>

namespace zv {

namespace detail_TelemetryModelTest {

using E = TelemetryEvent;

// "key=packed" pairs joined by ";" (keys ascending), to compare a whole dictionary at once.
QString packed(const TelemetryEvent& event) {
    QStringList parts;
    for (const auto& [key, value] : event.fields())
        parts << key + QLatin1Char('=') + value.packed;
    return parts.join(QLatin1Char(';'));
}

} // namespace detail_TelemetryModelTest

using detail_TelemetryModelTest::E;
using detail_TelemetryModelTest::packed;

TEST(TelemetryCodes, ParseOnlyKnownNumbersAndExactSlugs) {
    EXPECT_FALSE(telemetryCodeFromRaw(702));
    EXPECT_FALSE(telemetryCodeFromRaw(703));
    EXPECT_FALSE(telemetryCodeFromRaw(0));
    EXPECT_EQ(telemetryCodeFromRaw(704), TelemetryCode::wipeIncomplete);
    EXPECT_FALSE(telemetryCounterFromRaw(u"audio_close_o_k"));
    EXPECT_FALSE(telemetryCounterFromRaw(u"field_context_gate_non_editor"));
    EXPECT_FALSE(telemetryCounterFromRaw(u"App_start"));
    EXPECT_EQ(telemetryCounterFromRaw(u"audio_close_ok"), TelemetryCounter::audioCloseOK);
    EXPECT_EQ(telemetryCounterFromRaw(u"field_context_gate_noneditor"),
              TelemetryCounter::fieldContextGateNonEditor);
    EXPECT_EQ(toRaw(TelemetryCounter::devConnectPowermic3), QStringLiteral("dev_connect_powermic3"));
    EXPECT_EQ(toRaw(TelemetryCounter::agentQTimedOut), QStringLiteral("agent_q_timed_out"));
    EXPECT_EQ(toRaw(TelemetryCounter::assistantCursorInsertMultiline),
              QStringLiteral("assistant_cursor_insert_multiline"));
}

TEST(TelemetryValues, SlugAndVersionRules) {
    struct Case {
        TelemetryValue value;
        const char* packed;
        const char* readable;
    };
    const QString slug40(40, QLatin1Char('a'));
    const Case cases[] = {
        {TelemetryValue::slug(slug40), nullptr, nullptr},
        {TelemetryValue::slug(QStringLiteral("a_b.c:d-E9")), "sa_b.c:d-E9", "a_b.c:d-E9"},
        {TelemetryValue::slug(QString(41, QLatin1Char('a'))), "s_invalid", "_invalid"},
        {TelemetryValue::slug(QString()), "s_invalid", "_invalid"},
        {TelemetryValue::slug(QStringLiteral("a b")), "s_invalid", "_invalid"},
        {TelemetryValue::slug(QStringLiteral("a/b")), "s_invalid", "_invalid"},
        {TelemetryValue::slug(QStringLiteral("grün")), "s_invalid", "_invalid"},
        {TelemetryValue::version(QStringLiteral("2.10.3")), "v2.10.3", "2.10.3"},
        {TelemetryValue::version(QStringLiteral("2.1-beta")), "v_invalid", "_invalid"},
        {TelemetryValue::version(QStringLiteral("unknown")), "v_invalid", "_invalid"},
        {TelemetryValue::version(QString(21, QLatin1Char('1'))), "v_invalid", "_invalid"},
        {TelemetryValue::integer(-12), "i-12", "-12"},
        {TelemetryValue::boolean(false), "b0", "false"},
    };
    EXPECT_EQ(cases[0].value.packed, QLatin1Char('s') + slug40);
    for (std::size_t i = 1; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].value.packed, QLatin1String(cases[i].packed)) << i;
        EXPECT_EQ(cases[i].value.readable, QLatin1String(cases[i].readable)) << i;
    }
    // One error line per rejected slug, naming only its length in characters.
    EXPECT_TRUE(test::logs().contains(
        QStringLiteral("Telemetry"),
        QStringLiteral("TelemetryValue.slug verworfen (kein Inhalt im Payload) – len=41")));
    EXPECT_TRUE(test::logs().contains(QStringLiteral("Telemetry"), QStringLiteral("– len=0")));
    EXPECT_TRUE(test::logs().contains(QStringLiteral("Telemetry"), QStringLiteral("– len=4")));
    EXPECT_FALSE(test::logs().containsAnywhere(QStringLiteral("grün")));
}

TEST(TelemetryEvents, CodesCategoriesAndFields) {
    struct Case {
        TelemetryEvent event;
        TelemetryCode code;
        DiagCategory category;
        const char* fields;
    };
    const Case cases[] = {
        {E::MsInstall{}, TelemetryCode::msInstall, DiagCategory::milestone, ""},
        {E::MsOnboardStep{E::OnboardingStep::language2}, TelemetryCode::msOnboardStep,
         DiagCategory::milestone, "step=slanguage2"},
        {E::HotkeyTapDead{E::HotkeyDeadSite::reenable}, TelemetryCode::hotkeyTapDead, DiagCategory::auth,
         "at=sreenable"},
        {E::MicDenied{}, TelemetryCode::micDenied, DiagCategory::auth, ""},
        {E::HardBlock426{QStringLiteral("1.2.3"), QStringLiteral("unknown")}, TelemetryCode::hardBlock426,
         DiagCategory::app, "min=v_invalid;own=v1.2.3"},
        {E::HardBlock426{QStringLiteral("1.2-b"), QStringLiteral("2.0")}, TelemetryCode::hardBlock426,
         DiagCategory::app, "min=v2.0;own=v_invalid"},
        {E::ClientIssueEvent{E::ClientIssue::insertNoAx, {}, {}, {}}, TelemetryCode::clientIssue,
         DiagCategory::dictation, "issue=sinsert_no_ax"},
        {E::ClientIssueEvent{E::ClientIssue::insertNotFetched, QString(), QString(),
                             E::InsertionAnchor::pasteSource},
         TelemetryCode::clientIssue, DiagCategory::dictation,
         "anchor=spaste_source;attempt=s_invalid;issue=sinsert_not_fetched"},
        {E::DevicePressRejected{E::DeviceClass::powermic3, E::DeviceAction::field, E::DeviceRejection::busy,
                                2},
         TelemetryCode::clientIssue, DiagCategory::app,
         "act=sfield;dev=spowermic3;issue=sdevice_press_rejected;n=i2;why=sbusy"},
        {E::FieldNavFailed{E::FieldNavResult::noChange, std::nullopt, false, 3}, TelemetryCode::clientIssue,
         DiagCategory::insert, "dir=sprevious;issue=sfield_nav_failed;res=sno_change;strokes=i3"},
        {E::FieldNavFailed{E::FieldNavResult::keyHeld, false, true, 1}, TelemetryCode::clientIssue,
         DiagCategory::insert, "dir=snext;issue=sfield_nav_failed;res=skey_held;rst=b0;strokes=i1"},
        {E::LiveEnd{E::LiveDelivery::ok, QString(), 0, {}, 12, {}}, TelemetryCode::clientIssue,
         DiagCategory::dictation, "delivery=sok;final_ms=i12;issue=slive_end;stop_ms=i0"},
        {E::AgentReplyFailed{std::nullopt, E::AgentReplyPath::codexQueue}, TelemetryCode::clientIssue,
         DiagCategory::app, "issue=sagent_reply_failed;via=scodex_queue"},
        {E::AgentListenerFailed{E::AgentListenerFailure::noSupportDir}, TelemetryCode::clientIssue,
         DiagCategory::app, "issue=sagent_listener_failed;why=sno_support_dir"},
        {E::AgentEventsRejected{E::AgentTool::grok, E::AgentEventRejection::unsupportedVersion},
         TelemetryCode::clientIssue, DiagCategory::app,
         "id=sgrok;issue=sagent_events_rejected;why=sunsupported_version"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].event.code(), cases[i].code) << i;
        EXPECT_EQ(cases[i].event.category(), cases[i].category) << i;
        EXPECT_EQ(packed(cases[i].event), QLatin1String(cases[i].fields)) << i;
    }
    EXPECT_EQ(fromRawValue<E::AgentEventRejection>(u"unsupported_version"),
              E::AgentEventRejection::unsupportedVersion);
    EXPECT_FALSE(fromRawValue<E::AgentEventRejection>(u"unsupportedVersion"));
    EXPECT_FALSE(fromRawValue<E::OnboardingStep>(u"Permissions"));
    EXPECT_EQ(fromRawValue<E::OnboardingStep>(u"micTest"), E::OnboardingStep::micTest);
    EXPECT_EQ(rawValue(E::TerminalReason::session401), QStringLiteral("session_401"));
    EXPECT_LT(E::DeliveryProof::unknown, E::DeliveryProof::fetched);
    EXPECT_LT(E::DeliveryProof::fetched, E::DeliveryProof::valueChanged);
}

TEST(TelemetryEvents, DictationEndWritesOnlyWhatItsConditionsAllow) {
    E::DictationEnd plain;
    plain.stage = E::DictationStage::insert;
    plain.sdid = QString();
    EXPECT_EQ(packed(plain), QStringLiteral("outcome=ssuccess;stage=sinsert"));

    E::DictationEnd full = plain;
    full.kind = E::DictationKind::assistant;
    full.delivery =
        E::DeliveryDetail{E::CardCause::returnFailed, E::ReturnCheck::tabHidden, E::DeliveryProof::fetched};
    full.trigger = E::DeviceTrigger{E::DeviceClass::foot, E::MicMatch::unmatched};
    full.rescue = E::RescueFailure{E::RescueCause::rate, 429};
    full.reason = E::TerminalReason::serverError; // not rescueFailed: no rescue fields
    full.abort = E::AbortSource::shortPress;      // not a user abort: no "ab"
    full.balance = E::DictationBalance{std::nullopt, 1000, 5, 20, false, false};
    full.phases = E::PhaseMetrics{10, {}, {}, {}, true, {}, E::PhaseMetrics::SpeculativeCleanup::hit};
    EXPECT_EQ(packed(full),
              QStringLiteral("aud_ms=i1000;card=sreturn_failed;chk=stab_hidden;chr=i20;keyup_stream_final=b1;"
                             "kind=sassistant;mic=snone;outcome=ssuccess;proof=sfetched;pv=b0;"
                             "reason=sserver_error;spec=shit;stage=sinsert;tail_ms=i10;tok=i5;trig=sfoot"));

    E::DictationEnd aborted;
    aborted.outcome = E::DictationOutcome::userAbort;
    aborted.abort = E::AbortSource::shortPress;
    aborted.degraded = E::Degradation::rescued;
    aborted.rescueWhy = E::TerminalReason::connectFail;
    aborted.delivery =
        E::DeliveryDetail{E::CardCause::noTarget, E::ReturnCheck::tabHidden, E::DeliveryProof::fetched};
    aborted.balance = E::DictationBalance{};
    aborted.balance->textDropped = true;
    aborted.detached = E::DetachedInfo{250, E::DetachedDelivery::card};
    const TelemetryFields f = TelemetryEvent(aborted).fields();
    EXPECT_EQ(f.at(QStringLiteral("ab")).readable, QStringLiteral("short_press"));
    EXPECT_EQ(f.at(QStringLiteral("rsw")).packed, QStringLiteral("sconnect_fail"));
    EXPECT_EQ(f.at(QStringLiteral("txt_drop")).packed, QStringLiteral("b1"));
    EXPECT_EQ(f.at(QStringLiteral("partial")).packed, QStringLiteral("scard"));
    EXPECT_EQ(f.at(QStringLiteral("det_ms")).packed, QStringLiteral("i250"));
    EXPECT_FALSE(f.contains(QStringLiteral("chk")));
    EXPECT_FALSE(f.contains(QStringLiteral("proof")));

    E::DictationEnd rescued;
    rescued.outcome = E::DictationOutcome::failed;
    rescued.reason = E::TerminalReason::rescueFailed;
    rescued.rescue = E::RescueFailure{E::RescueCause::tooLarge, 413};
    EXPECT_EQ(packed(rescued),
              QStringLiteral(
                  "outcome=sfailed;reason=srescue_failed;rescue=stoo_large;rescue_srv=i413;stage=sstart"));
}

TEST(TelemetryEvents, LevelsFromCaptureTexts) {
    DiagFields fields{{QStringLiteral("peak_db"), QStringLiteral("-3.5")},
                      {QStringLiteral("speech_db"), QStringLiteral(" -20")},
                      {QStringLiteral("speech_pct"), QStringLiteral("nan")},
                      {QStringLiteral("raw_peak_db"), QStringLiteral("2.5")},
                      {QStringLiteral("gaps"), QStringLiteral("7")},
                      {QStringLiteral("mv"), QStringLiteral("+3")},
                      {QStringLiteral("transport"), QStringLiteral("bluetoothle")},
                      {QStringLiteral("rate"), QStringLiteral("48000")},
                      {QStringLiteral("ch"), QStringLiteral("1x")},
                      {QStringLiteral("mic_mfr"), QStringLiteral("Rode")},
                      {QStringLiteral("mic_mod"), QStringLiteral("nt-usb")}};
    const E::Levels l = E::Levels::fromLevelFields(fields);
    EXPECT_EQ(l.peakDb, -4);
    EXPECT_EQ(l.speechDb, std::nullopt);
    EXPECT_EQ(l.speechPct, std::nullopt);
    EXPECT_EQ(l.rawPeakDb, 3);
    EXPECT_EQ(l.gapMs, 140);
    EXPECT_EQ(l.version, 3);
    EXPECT_EQ(l.transport, E::MicTransport::bt);
    EXPECT_EQ(l.inputRate, 48000);
    EXPECT_EQ(l.inputChannels, std::nullopt);
    EXPECT_EQ(l.manufacturer, std::nullopt); // upper case is not a key
    EXPECT_EQ(l.model, QStringLiteral("nt-usb"));

    fields[QStringLiteral("mic_mfr")] = QString(33, QLatin1Char('a'));
    fields[QStringLiteral("transport")] = QStringLiteral("firewire");
    fields.erase(QStringLiteral("rate"));
    const E::Levels d = E::Levels::fromDeviceFields(fields);
    EXPECT_EQ(d.peakDb, std::nullopt);
    EXPECT_EQ(d.gapMs, std::nullopt);
    EXPECT_EQ(d.transport, E::MicTransport::other);
    EXPECT_EQ(d.manufacturer, std::nullopt); // dropped, not cut
    EXPECT_EQ(d.inputRate, std::nullopt);
    EXPECT_EQ(E::Levels::fromDeviceFields({}).transport, std::nullopt);
}

TEST(TelemetryBodies, EventCounterAndSettingsBodies) {
    TelemetryBuffer::Row a;
    a.id = 4;
    a.seq = 9;
    a.ts = 1700000000000;
    a.cat = 7;
    a.code = 21;
    a.fields = QStringLiteral("outcome=ssuccess");
    a.envelope = TelemetryEnvelope{QStringLiteral("1.0"),
                                   QStringLiteral("7"),
                                   QStringLiteral("12.8"),
                                   QStringLiteral("X1"),
                                   QStringLiteral("FIRST"),
                                   {},
                                   {},
                                   {},
                                   {},
                                   {}};
    TelemetryBuffer::Row b = a;
    b.envelope.installID = QStringLiteral("SECOND");
    b.envelope.language = QStringLiteral("de");
    const QJsonObject events =
        QJsonDocument::fromJson(*eventBatchBody({a, b}, 0, 0, QStringLiteral("NOW"))).object();
    EXPECT_EQ(events.value(QStringLiteral("iid")).toString(), QStringLiteral("FIRST"));
    EXPECT_EQ(events.value(QStringLiteral("self")).toObject(),
              (QJsonObject{{QStringLiteral("od"), 0}, {QStringLiteral("rc"), 0}}));
    const QJsonObject first = events.value(QStringLiteral("ev")).toArray().at(0).toObject();
    EXPECT_EQ(first.keys(), (QStringList{QStringLiteral("av"), QStringLiteral("bld"), QStringLiteral("cat"),
                                         QStringLiteral("code"), QStringLiteral("f"), QStringLiteral("hw"),
                                         QStringLiteral("os"), QStringLiteral("seq"), QStringLiteral("ts")}));
    EXPECT_EQ(events.value(QStringLiteral("ev"))
                  .toArray()
                  .at(1)
                  .toObject()
                  .value(QStringLiteral("lang"))
                  .toString(),
              QStringLiteral("de"));
    EXPECT_TRUE(eventBatchBody({a}, 0, 0, {})->contains("\"ts\":1700000000000"));
    EXPECT_EQ(QJsonDocument::fromJson(*eventBatchBody({}, 3, 429, QStringLiteral("NOW")))
                  .object()
                  .value(QStringLiteral("iid")),
              QStringLiteral("NOW"));

    const QByteArray counters = *counterBatchBody(
        {{19723, QStringLiteral("1.0"), QStringLiteral("app_start"), 3}}, QStringLiteral("IID"));
    EXPECT_EQ(counters,
              QByteArray(R"({"agg":[{"c":"app_start","d":19723,"n":3,"ver":"1.0"}],"iid":"IID","v":1})"));

    const QByteArray settings =
        *settingsBatchBody({QJsonObject{{QStringLiteral("k"), 1}}}, QStringLiteral("IID"));
    EXPECT_EQ(settings, QByteArray(R"({"cfg":[{"k":1}],"iid":"IID","v":1})"));
}

} // namespace zv

namespace zv {

TEST(TelemetryEnvelopeTest, InstallationIdIsCreatedOnceEvenUnderConcurrentFirstCalls) {
    auto defaults = std::make_shared<UserDefaults>(test::makeTempDir() + QStringLiteral("/defaults"));
    std::vector<QString> ids(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < ids.size(); ++i)
        threads.emplace_back([&, i] { ids[i] = installationID(*defaults); });
    for (auto& t : threads)
        t.join();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(ids[0])
                    .hasMatch());
    for (const QString& id : ids)
        EXPECT_EQ(id, ids[0]);
    EXPECT_EQ(defaults->stringValue(QLatin1String(kInstallationIdKey)), ids[0]);
    defaults->setString(QLatin1String(kInstallationIdKey), QStringLiteral("anything at all"));
    EXPECT_EQ(installationID(*defaults), QStringLiteral("anything at all"));
}

TEST(TelemetryEnvelopeTest, FixedValuesAndCapturedContext) {
    AppInfo bare;
    bare.shortVersion.clear();
    bare.buildNumber.clear();
    const TelemetryFixedValues fixed = TelemetryFixedValues::from(bare);
    EXPECT_EQ(fixed.appVersion, QStringLiteral("0.0.0"));
    EXPECT_EQ(fixed.build, QStringLiteral("0"));
    EXPECT_EQ(fixed.hwModel, QStringLiteral("?"));

    TelemetryContext& context = TelemetryContext::shared();
    context.setMode(QStringLiteral("dictation"));
    context.setModule(QStringLiteral("legal"));
    const TelemetryEnvelope captured = TelemetryEnvelope::current();
    context.setMode(std::nullopt);
    context.setModule(std::nullopt);
    EXPECT_EQ(captured.mode, QStringLiteral("dictation"));
    EXPECT_EQ(captured.module, QStringLiteral("legal"));
    const TelemetryEnvelope after = TelemetryEnvelope::current();
    EXPECT_FALSE(after.mode || after.module || after.userID || after.language || after.targetCategory);
    EXPECT_FALSE(after.installID.isEmpty());
    EXPECT_EQ(after.installID, captured.installID);
}

} // namespace zv

// The handheld microphone driver: identification requests and answers byte for byte, the event
// mode check and its re-check, request time-outs, buttons, the slide switch and the lights.

#include "devices/SpeechMikeController.h"
#include "DeviceFixture.h"

#include <map>

namespace zv::test {

namespace detail_SpeechMikeControllerTest {

using namespace std::chrono_literals;
using Phase = DictationPhaseFeed::Phase;

// An answer to `code`: the code first, then the given bytes at their positions.
QByteArray answer(int code, std::map<int, int> at, int length = 9) {
    QByteArray a(length, '\0');
    a[0] = char(code);
    for (const auto& [i, v] : at)
        a[i] = char(v);
    return a;
}

// An event report with a button word.
QByteArray event(std::uint16_t word) {
    QByteArray r(9, '\0');
    r[0] = char(0x80);
    r[7] = char(word & 0xFF);
    r[8] = char(word >> 8);
    return r;
}

} // namespace detail_SpeechMikeControllerTest

class SpeechMike : public DeviceFixture {
protected:
    void SetUp() override {
        driver = SpeechMikeController::create(bus);
        log.attach(driver->intents());
        driver->bind(&settings, phase);
        driver->start();
        settle();
    }
    // Plugs a device that answers the listed request codes (report ID 0 on the wire).
    std::shared_ptr<sim::SimHidDevice> plug(sim::SimHidDevice::Identity identity,
                                            std::map<int, QByteArray> answers) {
        auto dev = bus->plug(std::move(identity));
        std::map<std::uint8_t, QByteArray> table;
        for (const auto& [code, report] : answers)
            table.emplace(std::uint8_t(code), report);
        dev->setAnswers(std::move(table));
        settle();
        return dev;
    }
    // A SpeechMike of the given answers for 0x83/0x87 (device code) in HID event mode.
    std::shared_ptr<sim::SimHidDevice> plugWithCode(std::uint16_t code) {
        using detail_SpeechMikeControllerTest::answer;
        return plug(speechMikeIdentity(), {{0x83, answer(0x83, {})},
                                           {0x87, answer(0x87, {{7, code >> 8}, {8, code & 0xFF}})},
                                           {0x8D, answer(0x8D, {})}});
    }
    void send(const std::shared_ptr<sim::SimHidDevice>& dev, std::uint16_t word) {
        bus->input(dev, detail_SpeechMikeControllerTest::event(word));
        settle();
    }

    std::shared_ptr<SpeechMikeController> driver;
    IntentLog log;
};

TEST_F(SpeechMike, IdentifiesTheModelAndShowsTheIdleLightByteForByte) {
    auto dev = plugWithCode(3510);
    EXPECT_EQ(driver->deviceCode(), 3510);
    EXPECT_EQ(driver->modelLabel(), QStringLiteral("SpeechMike 3510"));
    EXPECT_EQ(driver->sliderMask(), 0x1700);
    EXPECT_FALSE(driver->eventModeProblem());
    EXPECT_EQ(hexOf(dev->written()), (Hex{"00 83", "00 87", "00 8d", "00 02 00 00 00 00 00 00 00 00"}));
    EXPECT_EQ(driver->connectedProduct(),
              (DictationDeviceProduct{0x0911, QStringLiteral("SpeechMike Premium"), true,
                                      DictationDeviceClass::speechmike}));
}

TEST_F(SpeechMike, IdentificationPaths) {
    using detail_SpeechMikeControllerTest::answer;
    struct Case {
        const char* name;
        std::map<int, QByteArray> answers;
        std::uint16_t code;
        const char* label;
        std::uint16_t mask;
        Hex queries;
    };
    const QByteArray extended = answer(0x83, {{8, 0x80}});
    // 0x8B with byte 1 zero: three candidates, the largest wins (4010 = 0x0FAA).
    const QByteArray candidates =
        answer(0x8B, {{2, 0x03}, {3, 0xE8}, {4, 0x0F}, {5, 0xAA}, {6, 0x00}, {7, 0x10}});
    const Case cases[] = {
        {"extended with a follow-up that is not 6",
         {{0x83, extended}, {0x8B, candidates}, {0x91, answer(0x91, {{5, 2}})}, {0x8D, answer(0x8D, {})}},
         4010,
         "SpeechMike 4010",
         0x1700,
         {"00 83", "00 8b", "00 91", "00 8d"}},
        {"second form too short keeps the code",
         {{0x83, extended},
          {0x8B, candidates},
          {0x91, answer(0x91, {{5, 6}})},
          {0x96, answer(0x96, {{5, 0x0F}, {6, 0xA0}}, 6)},
          {0x8D, answer(0x8D, {})}},
         4010,
         "SpeechMike 4010",
         0x1700,
         {"00 83", "00 8b", "00 91", "00 96", "00 8d"}},
        {"second form with a code",
         {{0x83, extended},
          {0x8B, candidates},
          {0x91, answer(0x91, {{5, 6}})},
          {0x96, answer(0x96, {{5, 0x0D}, {6, 0xC0}}, 7)},
          {0x8D, answer(0x8D, {})}},
         3520,
         "SpeechMike 3520",
         0x1E00,
         {"00 83", "00 8b", "00 91", "00 96", "00 8d"}},
        {"extended first form",
         {{0x83, extended},
          {0x8B, answer(0x8B, {{1, 1}})},
          {0x96, answer(0x96, {{7, 0x13}, {8, 0x88}})},
          {0x8D, answer(0x8D, {})}},
         5000,
         "SpeechMike Ambient",
         0,
         {"00 83", "00 8b", "00 96", "00 8d"}},
        {"SpeechOne",
         {{0x83, answer(0x83, {})}, {0x87, answer(0x87, {{7, 0x17}, {8, 0x71}})}, {0x8D, answer(0x8D, {})}},
         6001,
         "SpeechOne",
         0,
         {"00 83", "00 87", "00 8d"}},
        {"4000 has no slide switch",
         {{0x83, answer(0x83, {})}, {0x87, answer(0x87, {{7, 0x0F}, {8, 0xA0}})}, {0x8D, answer(0x8D, {})}},
         4000,
         "SpeechMike 4000",
         0,
         {"00 83", "00 87", "00 8d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dev = plug(speechMikeIdentity(), c.answers);
        EXPECT_EQ(driver->deviceCode(), c.code);
        EXPECT_EQ(driver->modelLabel(), QString::fromUtf8(c.label));
        EXPECT_EQ(driver->sliderMask(), c.mask);
        EXPECT_FALSE(driver->eventModeProblem());
        auto queries = hexOf(dev->written());
        ASSERT_FALSE(queries.empty());
        queries.pop_back(); // the light report
        EXPECT_EQ(queries, c.queries);
        bus->unplug(dev);
        settle();
    }
}

TEST_F(SpeechMike, PowerMicIVWorksWithoutAnswersAndFlagsTheTimeOut) {
    auto dev = plug(powerMicIVIdentity(), {});
    EXPECT_EQ(driver->modelLabel(), QStringLiteral("PowerMic IV"));
    send(dev, 0x0100); // buttons work from the attach on
    EXPECT_EQ(log.take(), (Events{"press"}));
    scheduler().advance(SpeechMikeController::kRequestTimeout);
    EXPECT_TRUE(driver->eventModeProblem());
    EXPECT_TRUE(logs().contains(QStringLiteral("SpeechMike"), QStringLiteral("fehlgeschlagen (timeout)")));
    EXPECT_EQ(driver->modelLabel(), QStringLiteral("PowerMic IV"));
    EXPECT_EQ(driver->sliderMask(), 0);

    // The answer that comes after its time-out finds no request.
    bus->input(dev, detail_SpeechMikeControllerTest::answer(0x83, {}));
    settle();
    EXPECT_TRUE(
        logs().contains(QStringLiteral("SpeechMike"), QStringLiteral("Unbehandelter Report-Code 0x83")));
}

TEST_F(SpeechMike, EventModeIsSetOnceThenRechecked) {
    using detail_SpeechMikeControllerTest::answer;
    auto dev = plug(speechMikeIdentity(), {{0x83, answer(0x83, {})},
                                           {0x87, answer(0x87, {{7, 0x0D}, {8, 0xB6}})},
                                           {0x8D, answer(0x8D, {{8, 2}})}});
    EXPECT_EQ(hexOf(dev->written()), (Hex{"00 83", "00 87", "00 8d", "00 0d 00 00 00 00 00 00 00 00"}));
    EXPECT_FALSE(driver->eventModeProblem());
    scheduler().advance(SpeechMikeController::kRecheckDelay);
    EXPECT_TRUE(driver->eventModeProblem());
    EXPECT_TRUE(logs().contains(QStringLiteral("SpeechMike"), QStringLiteral("Modus weiterhin 2")));
    EXPECT_EQ(hexOf(dev->written()).size(), 5u); // no second set report

    // A device that re-enumerates after the set report: the old connection's re-check does nothing.
    bus->unplug(dev);
    settle();
    auto again = plug(speechMikeIdentity(), {{0x83, answer(0x83, {})},
                                             {0x87, answer(0x87, {{7, 0x0D}, {8, 0xB6}})},
                                             {0x8D, answer(0x8D, {{8, 2}})}});
    bus->unplug(again);
    settle();
    auto fixed = plugWithCode(3510);
    scheduler().advance(SpeechMikeController::kRecheckDelay * 2);
    EXPECT_FALSE(driver->eventModeProblem());
    EXPECT_EQ(hexOf(fixed->written()).size(), 4u);
}

TEST_F(SpeechMike, RequestsRefuseBusyAndStaleGenerations) {
    auto dev = plug(speechMikeIdentity(), {}); // identification waits on 0x83
    std::vector<SpeechMikeController::Answer> got;
    // A made-up generation is a device that is not adopted.
    driver->request(0x87, QUuid::createUuid(), {}, std::chrono::seconds(5),
                    [&](SpeechMikeController::Answer a) { got.push_back(a); });
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].error(), SpeechMikeController::SMError::noDevice);
    // A second request of an open code is refused; the open one still gets its answer.
    driver->request(0x83, *driver->activeGeneration(), {}, std::chrono::seconds(5),
                    [&](SpeechMikeController::Answer a) { got.push_back(a); });
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].error(), SpeechMikeController::SMError::busy);
    bus->input(dev, detail_SpeechMikeControllerTest::answer(0x83, {}));
    settle();
    EXPECT_EQ(hexOf(dev->written()), (Hex{"00 83", "00 87"})); // identification went on
    // Unplugging fails the open identification request: no problem is raised for a gone device.
    bus->unplug(dev);
    settle();
    EXPECT_FALSE(driver->eventModeProblem());
    EXPECT_FALSE(driver->isConnected());
}

TEST_F(SpeechMike, ButtonsInTableOrderAndPowerMicGaps) {
    auto dev = plugWithCode(4000); // no slide switch
    send(dev, 0x0100 | 0x0200);    // record and stop together: record first
    EXPECT_EQ(log.take(), (Events{"press", "stop"}));
    send(dev, 0);
    EXPECT_EQ(log.take(), (Events{"release"})); // hybrid release after a stop still ends
    send(dev, 0x2000);                          // the second stop bit
    send(dev, 0x0020 | 0x0800 | 0x1000 | 0x0400 | 0x8000);
    send(dev, 0); // releases of these do nothing
    EXPECT_EQ(log.take(), (Events{"stop", "assistant", "next", "previous", "anchorToggle", "anchorFocus"}));
    bus->unplug(dev);
    settle();

    auto pm = plug(powerMicIVIdentity(), {});
    send(pm, 0x0200 | 0x2000 | 0x8000); // no actions on the PowerMic IV
    send(pm, 0x0020);
    EXPECT_EQ(log.take(), (Events{"assistant"}));
}

TEST_F(SpeechMike, SlideSwitches) {
    auto push = plugWithCode(3510); // mask 0x1700: bit 0x0100 records
    send(push, 0x0400);             // another position: nothing
    send(push, 0x0100);
    send(push, 0x0200);
    EXPECT_EQ(log.take(), (Events{"press", "release"}));
    send(push, 0x0100 | 0x0020); // a button and the switch together: only the button counts
    EXPECT_EQ(log.take(), (Events{"assistant"}));
    bus->unplug(push);
    settle();
    log.take();

    using detail_SpeechMikeControllerTest::answer;
    auto stopper =
        plug(speechMikeIdentity(), {{0x83, answer(0x83, {})},
                                    {0x87, answer(0x87, {{7, 0x0D}, {8, 0xC0}})}, // 3520: mask 0x1E00
                                    {0x8D, answer(0x8D, {})}});
    send(stopper, 0x0400); // the first report only sets the remembered position
    send(stopper, 0x0200);
    send(stopper, 0x0400);
    send(stopper, 0x0200);
    EXPECT_EQ(log.take(), (Events{"stop", "stop"}));
}

TEST_F(SpeechMike, ButtonsHeldDuringIdentificationAreNotNewPresses) {
    using detail_SpeechMikeControllerTest::answer;
    auto dev = bus->plug(speechMikeIdentity());
    settle();                   // identification is waiting on 0x83
    send(dev, 0x0100 | 0x0020); // held before identification: remembered only
    EXPECT_TRUE(log.events.empty());
    bus->input(dev, answer(0x83, {}));
    settle();
    bus->input(dev, answer(0x87, {{7, 0x0F}, {8, 0xA0}})); // 4000
    settle();
    bus->input(dev, answer(0x8D, {}));
    settle();
    ASSERT_TRUE(driver->identified());
    send(dev, 0x0100 | 0x0020); // the same buttons still down: nothing new
    EXPECT_TRUE(log.events.empty());
    scheduler().advance(std::chrono::seconds(1));
    send(dev, 0x0020);
    EXPECT_EQ(log.take(), (Events{"release"}));
}

TEST_F(SpeechMike, LightsPerPhaseAndDeviceControl) {
    using detail_SpeechMikeControllerTest::Phase;
    auto dev = plugWithCode(3510);
    dev->clearWritten();
    for (Phase p :
         {Phase::connecting, Phase::recording, Phase::recording, Phase::refining, Phase::cancelling})
        phase->setPhase(p);
    settle();
    EXPECT_EQ(hexOf(dev->written()), (Hex{"00 02 00 00 00 00 00 01 00 00", "00 02 00 00 00 00 00 03 30 00",
                                          "00 02 00 00 00 00 00 02 00 00", "00 02 00 00 00 00 00 00 00 00"}));
    // Switching device control off while recording: lights off, the recording is released.
    phase->setPhase(Phase::recording);
    send(dev, 0x0020);
    send(dev, 0);
    log.take();
    driver->intents().press(DictationDeviceAction::hold);
    log.take();
    dev->clearWritten();
    settings.setSpeechMikeEnabled(false);
    settle();
    EXPECT_EQ(log.take(), (Events{"release"}));
    EXPECT_EQ(hexOf(dev->written()), (Hex{"00 02 00 00 00 00 00 00 00 00"}));
    send(dev, 0x0800);
    send(dev, 0);
    EXPECT_EQ(log.take(), (Events{"disabled:" + std::to_string(int(DictationDeviceAction::nextField))}));
    // Enabled again: the present phase shows at once.
    settings.setSpeechMikeEnabled(true);
    settle();
    EXPECT_EQ(hexOf(dev->written()).back(), "00 02 00 00 00 00 00 03 30 00");

    dev->clearWritten();
    driver->lightsOff();
    EXPECT_EQ(hexOf(dev->written()), (Hex{"00 02 00 00 00 00 00 00 00 00"}));
    bus->unplug(dev);
    settle();
    driver->lightsOff(); // nothing attached: nothing to do
}

} // namespace zv::test

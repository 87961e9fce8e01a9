/*
 * Feeds scripted runs of inputs through a real neuron and compares the English explanation of one
 * frame with the exact sentence expected. A ScriptedRun turns a short script into input arrays,
 * steps the neuron, and keeps one record per frame. ExplainFrame then gets a record, its frame
 * number, the Ob before it and the parameters, so the numbers in a text depend on the whole run
 * before it. The data tables pair scripts with texts; one table passes the decimal separator
 * itself, the other takes it from the user's locale. A further test checks that numbers and latch
 * survive when old frames are dropped.
 */
#include "TestSupport.h"

#include "history/FrameExplanation.h"
#include "history/FrameHistory.h"
#include "history/FrameRecord.h"
#include "neuron/OneBasedIntArray.h"
#include "neuron/SimpleNeuron.h"
#include "simulation/SimState.h"
#include "simulation/SimulationParameters.h"

#include <QLocale>
#include <QObject>
#include <QString>
#include <QTest>

#include <cstdint>
#include <memory>

namespace {

// Steps a neuron through scripted frames and keeps them. A script lists the
// frames as counts of ones (the first inputs are the ones), with "s" for
// Sw = 1 and "xK" to repeat: "0x33 5 5 5 4" or "5x6 5s".
class ScriptedRun {
public:
    // Runs the whole script at once, so the history is complete when the constructor returns. A
    // script needs at least one frame, and no count of ones may exceed parameters.InputCount.
    ScriptedRun(const SimulationParameters &parameters, const QString &script) : parameters(parameters)
    {
        // One state lasts for the whole script: the neuron in it carries N and Z from frame to
        // frame, as in a real run.
        SimState state;
        state.Neuron = std::make_unique<SimpleNeuron>(parameters.InputCount, parameters.M, parameters.L,
                                                      parameters.RMin, parameters.RMax);
        for (const QString &word : script.split(u' ', Qt::SkipEmptyParts)) {
            QString frame = word;
            int repeat = 1;
            // The repeat count is cut off first, so that an "s" before the "x" is then at the end
            // of the word: "5sx3" means three frames with Sw = 1. "5x3s" would not work, as "3s"
            // converts to 0 and gives no frames.
            if (const auto x = frame.indexOf(u'x'); x >= 0) {
                repeat = frame.mid(x + 1).toInt();
                frame.truncate(x);
            }
            const bool sw = frame.endsWith(u's');
            if (sw)
                frame.chop(1);
            const int ones = frame.toInt();
            for (int k = 0; k < repeat; ++k) {
                // A new array for each frame, so that ones do not carry over: in "5 4" the fifth
                // input would otherwise still be 1 in the second frame.
                state.Inputs = OneBasedIntArray(parameters.InputCount);
                for (int32_t i = 1; i <= ones; ++i)
                    state.Inputs[i] = 1;
                // Ones is kept beside the inputs and has to agree with them, as nothing here
                // counts them again.
                state.Ones = ones;
                state.Sw = sw;
                // Step comes before the record is made, so that the record belongs to the neuron
                // after this frame. The "N before this frame" in the texts is therefore one less
                // than the neuron's N whenever the frame fired.
                state.Ob = state.Neuron->Step(state.Inputs, sw) ? 1 : 0;
                frames.Append(FrameRecord::FromState(state));
            }
        }
    }
    QString explainLast(const QString &separator) const
    {
        // An index from 0 within the kept frames; adding FirstFrame() makes it the number in the
        // text. For "0x33 5 5 5 4" the index is 36 and the frame is 37.
        const int64_t last = frames.Count() - 1;
        return ExplainFrame(frames.At(last), frames.FirstFrame() + last, frames.ObBefore(last), parameters, separator);
    }

    // The same values that built the neuron go to ExplainFrame; with others the formula in the
    // text would not match the run.
    SimulationParameters parameters;
    FrameHistory frames;
};

// Starts from the designed values, so that the fields not named here are filled too. M and L
// default to 5, which makes the sixth firing the first trained one.
SimulationParameters Parameters(int n, float rMin, float rMax, int m = 5, int l = 5)
{
    SimulationParameters p = designedParameters();
    p.InputCount = n;
    p.RMin = rMin;
    p.RMax = rMax;
    p.M = m;
    p.L = l;
    return p;
}

} // namespace

// Lets a test table hold the parameters in a column and QFETCH read them back. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(SimulationParameters)

class TestFrameExplanation : public QObject {
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
    void numberingAfterDroppedFrames();
    void inTheUserLocale_data();
    void inTheUserLocale();
};

// Each expected text can be worked out from its script: N counts the firings, Z those with N > M,
// and R uses the N from before the explained frame. Every row gives its separator, so the result
// does not hang on the machine's locale.
void TestFrameExplanation::rules_data()
{
    QTest::addColumn<SimulationParameters>("parameters"); // n, R_min, R_max, M, L
    QTest::addColumn<QString>("script");                  // the frames of the run, the last one explained
    QTest::addColumn<QString>("separator");               // the locale's decimal separator
    QTest::addColumn<QString>("expected");

    // The 0,8333 in the texts is 1 − (0.75 − 0.70) / (1 − 0.70), the base of the power in R's
    // formula.
    const SimulationParameters designed = Parameters(5, 0.70f, 0.75f);

    // With N = 0 the exponent M/N does not exist, so the text gives R = 1 without a formula. The
    // closing remark about the last run's Ob is expected only for frame 1.
    QTest::newRow("N = 0, one input 0")
        << designed << "4"
        << ","
        << "Frame 1: R = 1 from N = 0 before this frame: the unit fires only when every input is 1. 4 of 5 inputs "
           "are 1; 4/5 = 0,8 < R = 1, so the unit does not fire (b=0) and N stays 0. N ≤ M = 5, so it is not trained "
           "yet (c=0). "
           "Sw=0: Ob stays 0. A run starts with Ob=0; until this frame the scheme still showed the last run's "
           "Ob, if any.";
    // The 33 frames without ones leave N at 0, and three firings bring it to 3. Frame number and N
    // are thus far apart, and a mix-up of the two would show.
    QTest::newRow("firing before training")
        << designed << "0x33 5 5 5 4"
        << ","
        << "Frame 37: R = 0,7 + 0,3 · (1 − 0,8333^(5/3)) = 0,7786 from N = 3 before this frame. 4 of 5 inputs are 1; "
           "4/5 = 0,8 ≥ R = 0,7786, so the unit fires (b=1) and N becomes 4. "
           "N ≤ M = 5, so it is not trained yet (c=0). Sw=0: Ob stays 0.";
    // The same run as the row before; only the separator differs.
    QTest::newRow("point locale")
        << designed << "0x33 5 5 5 4"
        << "."
        << "Frame 37: R = 0.7 + 0.3 · (1 − 0.8333^(5/3)) = 0.7786 from N = 3 before this frame. 4 of 5 inputs are 1; "
           "4/5 = 0.8 ≥ R = 0.7786, so the unit fires (b=1) and N becomes 4. "
           "N ≤ M = 5, so it is not trained yet (c=0). Sw=0: Ob stays 0.";
    // A single 1 needs "input is" in place of "inputs are".
    QTest::newRow("one input")
        << designed << "5 5 1"
        << ","
        << "Frame 3: R = 0,7 + 0,3 · (1 − 0,8333^(5/2)) = 0,8098 from N = 2 before this frame. 1 of 5 inputs is 1; 1/5 "
           "= 0,2 < R = 0,8098, so the unit does not fire (b=0) and N stays 2. "
           "N ≤ M = 5, so it is not trained yet (c=0). Sw=0: Ob stays 0.";
    // At N = M the exponent is 1 and R equals R_max. 3/4 and 0.75 are both exact in binary, so
    // this is true equality. The firing takes N from 5 to 6, past M, which selects the "from this
    // frame on" wording.
    QTest::newRow("equality fires, first trained firing")
        << Parameters(4, 0.70f, 0.75f) << "4x5 3"
        << ","
        << "Frame 6: R = 0,7 + 0,3 · (1 − 0,8333^(5/5)) = 0,75 from N = 5 before this frame. 3 of 4 inputs are 1; 3/4 "
           "= 0,75 ≥ R = 0,75 (equal is enough), so the unit fires (b=1) and N "
           "becomes 6. N = 6 > M = 5: trained from this frame on, so this firing counts (c=1) and Z becomes 1. "
           "Z ≤ L = 5, so Swf=0. Sw=0 and c=1 set the latch: Ob becomes 1.";
    // 0.80 as a 32-bit float is 0.800000011920929.
    QTest::newRow("equal in four digits, below as a float")
        << Parameters(5, 0.70f, 0.80f) << "5x5 4"
        << ","
        << "Frame 6: R = 0,7 + 0,3 · (1 − 0,6667^(5/5)) = 0,80000001 from N = 5 before this frame. 4 of 5 inputs are "
           "1; 4/5 = 0,8 < R = 0,80000001, so the unit does not fire (b=0) and N stays "
           "5. N ≤ M = 5, so it is not trained yet (c=0). Sw=0: Ob stays 0.";
    // R_min = R_max makes the base 1, so R stays at 0,5 whatever the exponent.
    QTest::newRow("R_min = R_max, equality")
        << Parameters(4, 0.5f, 0.5f) << "4 2"
        << ","
        << "Frame 2: R = 0,5 + 0,5 · (1 − 1^(5/1)) = 0,5 from N = 1 before this frame. 2 of 4 inputs are 1; 2/4 = 0,5 "
           "≥ R = 0,5 (equal is enough), so the unit fires (b=1) and N "
           "becomes 2. N ≤ M = 5, so it is not trained yet (c=0). Sw=0: Ob stays 0.";
    // Eight firings less the first M = 5 give Z = 3. The latch was set in frame 6, hence "stays
    // 1".
    QTest::newRow("trained firing")
        << designed << "5x8"
        << ","
        << "Frame 8: R = 0,7 + 0,3 · (1 − 0,8333^(5/7)) = 0,7366 from N = 7 before this frame. 5 of 5 inputs are 1; "
           "5/5 = 1 ≥ R = 0,7366, so the unit fires (b=1) and N becomes 8. N > M = 5: "
           "trained, so this firing counts (c=1) and Z becomes 3. Z ≤ L = 5, so Swf=0. Sw=0 and c=1: Ob stays 1.";
    // Z = 10 − 5 = 5 equals L, and Swf needs Z above L.
    QTest::newRow("Swf not yet at Z = L")
        << designed << "5x10"
        << ","
        << "Frame 10: R = 0,7 + 0,3 · (1 − 0,8333^(5/9)) = 0,7289 from N = 9 before this frame. 5 of 5 inputs are 1; "
           "5/5 = 1 ≥ R = 0,7289, so the unit fires (b=1) and N becomes 10. N > M = 5: "
           "trained, so this firing counts (c=1) and Z becomes 5. Z ≤ L = 5, so Swf=0. Sw=0 and c=1: Ob stays 1.";
    QTest::newRow("Swf first at Z = L + 1")
        << designed << "5x11"
        << ","
        << "Frame 11: R = 0,7 + 0,3 · (1 − 0,8333^(5/10)) = 0,7261 from N = 10 before this frame. 5 of 5 inputs are 1; "
           "5/5 = 1 ≥ R = 0,7261, so the unit fires (b=1) and N becomes 11. N > M = 5: "
           "trained, so this firing counts (c=1) and Z becomes 6. Z = 6 > L = 5, so Swf=1. Sw=0 and c=1: Ob stays 1.";
    // Ob was 1 after frame 6 and this firing gives c = 1, yet Sw wins.
    QTest::newRow("Sw = 1 with c = 1")
        << designed << "5x6 5s"
        << ","
        << "Frame 7: R = 0,7 + 0,3 · (1 − 0,8333^(5/6)) = 0,7423 from N = 6 before this frame. 5 of 5 inputs are 1; "
           "5/5 = 1 ≥ R = 0,7423, so the unit fires (b=1) and N becomes 7. N > M = 5: "
           "trained, so this firing counts (c=1) and Z becomes 2. Z ≤ L = 5, so Swf=0. Sw=1 has priority over c=1: "
           "Ob=0.";
    // Unlike the row before there is no firing, so the text speaks of a plain reset and not of
    // priority.
    QTest::newRow("Sw = 1 resets the latch")
        << designed << "5x6 0s"
        << ","
        << "Frame 7: R = 0,7 + 0,3 · (1 − 0,8333^(5/6)) = 0,7423 from N = 6 before this frame. 0 of 5 inputs are 1; "
           "0/5 = 0 < R = 0,7423, so the unit does not fire (b=0) and N stays 6. "
           "N > M = 5: trained, but without a firing c=0 and Z stays 1. Sw=1 resets the latch: Ob becomes 0.";
    QTest::newRow("latch holds")
        << designed << "5x6 0"
        << ","
        << "Frame 7: R = 0,7 + 0,3 · (1 − 0,8333^(5/6)) = 0,7423 from N = 6 before this frame. 0 of 5 inputs are 1; "
           "0/5 = 0 < R = 0,7423, so the unit does not fire (b=0) and N stays 6. "
           "N > M = 5: trained, but without a firing c=0 and Z stays 1. Sw=0: Ob stays 1.";
    // R_max = 1 makes the base 0, so R is 1 for every N; the text gives that reason instead of the
    // formula.
    QTest::newRow("corner R_max = 1")
        << Parameters(5, 0.70f, 1.0f) << "5 4"
        << ","
        << "Frame 2: R = 1 from N = 1 before this frame, as R_max = 1 keeps R at 1. 4 of 5 inputs are 1; 4/5 = 0,8 < R "
           "= 1, so the unit does not fire "
           "(b=0) and N stays 1. N ≤ M = 5, so it is not trained yet (c=0). Sw=0: Ob stays 0.";
    // With R_min = 1 the base would be 0 divided by 0. R_max is 1 here as well, and the text must
    // name R_min as the reason.
    QTest::newRow("corner R_min = 1")
        << Parameters(5, 1.0f, 1.0f) << "5 4"
        << ","
        << "Frame 2: R = 1 from N = 1 before this frame, as R_min = 1 keeps R at 1. 4 of 5 inputs are 1; 4/5 = 0,8 < R "
           "= 1, so the unit does not fire "
           "(b=0) and N stays 1. N ≤ M = 5, so it is not trained yet (c=0). Sw=0: Ob stays 0.";
    // M = 1 puts the step into training at the second firing, so R = 1, equality, first trained
    // firing and latch setting meet in one text.
    QTest::newRow("corner, all inputs fire")
        << Parameters(3, 0.70f, 1.0f, 1, 1) << "3 3"
        << ","
        << "Frame 2: R = 1 from N = 1 before this frame, as R_max = 1 keeps R at 1. 3 of 3 inputs are 1; 3/3 = 1 ≥ R = "
           "1 (equal is enough), so the unit "
           "fires (b=1) and N becomes 2. N = 2 > M = 1: trained from this frame on, so this firing counts (c=1) and Z "
           "becomes 1. Z ≤ L = 1, so Swf=0. Sw=0 and c=1 set the latch: Ob becomes 1.";
}

void TestFrameExplanation::rules()
{
    QFETCH(SimulationParameters, parameters);
    QFETCH(QString, script);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    const ScriptedRun run(parameters, script);
    QCOMPARE(run.explainLast(separator), expected);
}

void TestFrameExplanation::numberingAfterDroppedFrames()
{
    // Frames beyond the capacity are gone, yet the kept ones keep their
    // numbers and the latch they started from.
    const SimulationParameters designed = Parameters(5, 0.70f, 0.75f);
    // Ten frames: the latch is set in frame 6, then four frames without a firing leave it at 1.
    ScriptedRun run(designed, "5x6 0x4");
    FrameHistory kept(2);
    for (int64_t i = 0; i < run.frames.Count(); ++i)
        kept.Append(run.frames.At(i));
    QCOMPARE(kept.Dropped(), 8);
    // With room for two, frames 9 and 10 remain. Index 0 must still be called frame 9, and its "Ob
    // stays 1" depends on the Ob of frame 8, which is no longer kept.
    QCOMPARE(
        ExplainFrame(kept.At(0), kept.FirstFrame(), kept.ObBefore(0), designed, QStringLiteral(",")),
        QStringLiteral("Frame 9: R = 0,7 + 0,3 · (1 − 0,8333^(5/6)) = 0,7423 from N = 6 before this frame. 0 of 5 "
                       "inputs are 1; 0/5 = 0 < R = 0,7423, so the unit does not fire (b=0) and "
                       "N stays 6. N > M = 5: trained, but without a firing c=0 and Z stays 1. Sw=0: Ob stays 1."));
}

void TestFrameExplanation::inTheUserLocale_data()
{
    // Written with "{,}" where the user's decimal separator goes; the suite
    // runs under C, de_DE and ps_AF.
    QTest::addColumn<SimulationParameters>("parameters");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");

    QTest::newRow("where R came from")
        << Parameters(5, 0.70f, 0.75f) << "5 5 5 4"
        << "Frame 4: R = 0{,}7 + 0{,}3 · (1 − 0{,}8333^(5/3)) = 0{,}7786 from N = 3 before this frame. 4 of 5 inputs "
           "are 1; 4/5 = 0{,}8 ≥ R = 0{,}7786, so the unit fires (b=1) and N becomes 4. N ≤ M = 5, so it is not "
           "trained yet (c=0). Sw=0: Ob stays 0.";
    // q = 0.2 and M/N = 10: R lies 5.1E-8 below 1 and is stored as the
    // 32-bit float just below 1.
    QTest::newRow("just below 1 is not 1")
        << Parameters(11, 0.5f, 0.9f, 20) << "11 11 0"
        << "Frame 3: R = 0{,}5 + 0{,}5 · (1 − 0{,}2^(20/2)) = 0{,}99999994 from N = 2 before this frame. 0 of 11 "
           "inputs are 1; 0/11 = 0 < R = 0{,}99999994, so the unit does not fire (b=0) and N stays 2. N ≤ M = 20, so "
           "it is not trained yet (c=0). Sw=0: Ob stays 0.";
    // 11/11 = 1 lies above R here, so "(equal is enough)" must be absent although R is almost 1.
    QTest::newRow("all inputs reach a threshold below 1")
        << Parameters(11, 0.5f, 0.9f, 20) << "11 11 11"
        << "Frame 3: R = 0{,}5 + 0{,}5 · (1 − 0{,}2^(20/2)) = 0{,}99999994 from N = 2 before this frame. 11 of 11 "
           "inputs are 1; 11/11 = 1 ≥ R = 0{,}99999994, so the unit fires (b=1) and N becomes 3. N ≤ M = 20, so it "
           "is not trained yet (c=0). Sw=0: Ob stays 0.";
    // 0.2^(20/3) is about 2.19E-5, half of it 1.09E-5. The nearest 32-bit float below 1 by that
    // much prints as 0.99998903, so eight digits show the stored value.
    QTest::newRow("five nines")
        << Parameters(11, 0.5f, 0.9f, 20) << "11 11 11 0"
        << "Frame 4: R = 0{,}5 + 0{,}5 · (1 − 0{,}2^(20/3)) = 0{,}99998903 from N = 3 before this frame. 0 of 11 "
           "inputs are 1; 0/11 = 0 < R = 0{,}99998903, so the unit does not fire (b=0) and N stays 3. N ≤ M = 20, so "
           "it is not "
           "trained yet (c=0). Sw=0: Ob stays 0.";
    // n = 11, M = 1, L = 1, R_max = 1, every input 1: the longest texts.
    const SimulationParameters corner = Parameters(11, 0.70f, 1.0f, 1, 1);
    // Sw in frame 2 holds Ob at 0 although that firing is already trained. Frame 3 can therefore
    // set the latch with N long past M, which gives "trained" without "from this frame on".
    QTest::newRow("latch set, R_max = 1")
        << corner << "11 11s 11"
        << "Frame 3: R = 1 from N = 2 before this frame, as R_max = 1 keeps R at 1. 11 of 11 inputs are 1; 11/11 = 1 "
           "≥ R = 1 (equal is enough), so the unit fires (b=1) and N becomes 3. N > M = 1: trained, so this firing "
           "counts (c=1) and Z becomes 2. Z = 2 > L = 1, so Swf=1. Sw=0 and c=1 set the latch: Ob becomes 1.";
    // One more firing with Sw = 1: Z goes from 2 to 3 all the same, as Sw acts on Ob and not on
    // the counts.
    QTest::newRow("Sw's priority, R_max = 1")
        << corner << "11 11s 11 11s"
        << "Frame 4: R = 1 from N = 3 before this frame, as R_max = 1 keeps R at 1. 11 of 11 inputs are 1; 11/11 = 1 "
           "≥ R = 1 (equal is enough), so the unit fires (b=1) and N becomes 4. N > M = 1: trained, so this firing "
           "counts (c=1) and Z becomes 3. Z = 3 > L = 1, so Swf=1. Sw=1 has priority over c=1: Ob=0.";
    // Even with every input at 1 the first frame keeps the remark about the last run's Ob.
    QTest::newRow("first frame: where the Ob shown came from")
        << Parameters(5, 0.70f, 0.75f) << "5"
        << "Frame 1: R = 1 from N = 0 before this frame: the unit fires only when every input is 1. 5 of 5 inputs are "
           "1; 5/5 = 1 ≥ R = 1 (equal is enough), so the unit fires (b=1) and N becomes 1. N ≤ M = 5, so it is not "
           "trained yet (c=0). Sw=0: Ob stays 0. A run starts with Ob=0; until this frame the scheme still showed "
           "the last run's Ob, if any.";
}

void TestFrameExplanation::inTheUserLocale()
{
    QFETCH(SimulationParameters, parameters);
    QFETCH(QString, script);
    QFETCH(QString, expected);
    // Nothing here sets a default locale, so this is the one that the suite's environment gives.
    const QString separator = QLocale().decimalPoint();
    const ScriptedRun run(parameters, script);
    // Only the separator is put in; the digits in the expected text stay 0 to 9 in every locale.
    QCOMPARE(run.explainLast(separator), expected.replace(QStringLiteral("{,}"), separator));
}

// The tests handle only values and texts, so no application object is created.
QTEST_APPLESS_MAIN(TestFrameExplanation)
#include "tst_frameexplanation.moc"

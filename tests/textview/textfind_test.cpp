// The find bar's session without a window: where typing and Next/Previous land, the notes a
// wrap leaves, "n of m" as the count goes, a count that yields to the event loop, and lines
// that arrive or an edit while the session is open, taken up as the store tells of them.

#include "textview/textfind.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <memory>

using kx4::FindSession;
using kx4::TextStore;

Q_DECLARE_METATYPE(std::vector<std::string>)

namespace {

std::unique_ptr<TextStore> storeOf(const std::vector<std::string> &lines, std::size_t chunkBytes = 16)
{
    auto store = std::make_unique<TextStore>(chunkBytes); // small chunks: matches across seams
    for (const std::string &line : lines)
        if (!store->AppendLine(line))
            qFatal("no memory for a line");
    return store;
}

// The session has settled: no search under way and everything counted.
void settled(const FindSession &s)
{
    QTRY_VERIFY(!s.Searching() && s.Counted());
}

QString shown(const TextStore &store, const FindSession &s)
{
    if (!s.Current())
        return QStringLiteral("<none>");
    return QString::fromLatin1(store.Bytes(s.Current()->from, s.Current()->to)) + QLatin1Char('@')
        + QString::number(s.Current()->from);
}

// A store of `megabytes` of 100-byte lines, "needle" in the lines given.
std::unique_ptr<TextStore> bigStore(int megabytes, std::vector<qint64> needleLines)
{
    auto store = std::make_unique<TextStore>();
    const std::string plain(98, 'x');
    std::string needle = plain;
    needle.replace(40, 6, "needle");
    const qint64 lines = qint64(megabytes) * 1024 * 1024 / 100;
    for (qint64 i = 0; i < lines; ++i) {
        const bool hit = std::find(needleLines.begin(), needleLines.end(), i) != needleLines.end();
        if (!store->AppendLine(hit ? needle : plain))
            qFatal("no memory for a line");
    }
    return store;
}

// A session from the start for `text`, with its first search and count done.
std::unique_ptr<FindSession> settledOn(const TextStore &store, std::string text)
{
    auto session = std::make_unique<FindSession>(store);
    session->Start(0);
    session->SetText(std::move(text));
    settled(*session);
    return session;
}

// Turns of the event loop, without waiting for any timer, until `done` (at most 1000 turns).
template <typename Done>
bool inEventLoopTurns(Done done)
{
    for (int turn = 0; turn < 1000 && !done(); ++turn)
        QCoreApplication::processEvents();
    return done();
}

} // namespace

class TextFindTest : public QObject {
    Q_OBJECT
private slots:
    // Typing searches forward from where the bar opened and wraps once.
    void typingFindsTheFirstMatchFromTheOrigin_data()
    {
        QTest::addColumn<qint64>("origin");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("count");
        // "$GPGGA,1\r\n" 0-9, "$gpgga,2\r\n" 10-19, "$GPRMC,3\r\n" 20-29
        QTest::newRow("at the origin") << qint64(0) << "$GP" << false << "$GP@0" << "" << "1 of 3";
        QTest::newRow("after the origin") << qint64(1) << "gga" << false << "GGA@3" << "" << "1 of 2";
        QTest::newRow("folded case") << qint64(5) << "GGA" << false << "gga@13" << "" << "2 of 2";
        QTest::newRow("match case") << qint64(5) << "GGA" << true << "GGA@3" << "Wrapped to the top" << "1 of 1";
        QTest::newRow("at the end wraps to the top") << qint64(30) << "rmc" << false << "RMC@23" << "Wrapped to the top"
                                                     << "1 of 1";
        QTest::newRow("across a line end") << qint64(0) << "1\r\n$g" << false << "1\r\n$g@7" << "" << "1 of 1";
        QTest::newRow("nowhere") << qint64(0) << "GSV" << false << "<none>" << "" << "No matches";
        QTest::newRow("no text") << qint64(0) << "" << false << "<none>" << "" << "";
    }

    void typingFindsTheFirstMatchFromTheOrigin()
    {
        QFETCH(qint64, origin);
        QFETCH(QString, text);
        QFETCH(bool, caseSensitive);
        QFETCH(QString, expected);
        QFETCH(QString, note);
        QFETCH(QString, count);
        const auto store = storeOf({"$GPGGA,1", "$gpgga,2", "$GPRMC,3"});
        FindSession s(*store);
        s.SetCaseSensitive(caseSensitive);
        s.Start(origin);
        s.SetText(text.toStdString());
        settled(s);
        QCOMPARE(shown(*store, s), expected);
        QCOMPARE(s.Note(), note);
        QCOMPARE(s.CountText(), count);
    }

    // Next and Previous step through every match, overlapping ones too, and wrap with a note.
    void nextAndPreviousStepAndWrap_data()
    {
        QTest::addColumn<std::vector<std::string>>("lines");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("keys"); // N next, P previous
        QTest::addColumn<QStringList>("expected"); // after opening, then after each key
        const std::vector<std::string> three{"abc x", "y abc", "abc"}; // at 0, 9, 14
        QTest::newRow("forward round") << three << "abc" << "NNN"
                                       << QStringList{"abc@0 1 of 3", "abc@9 2 of 3", "abc@14 3 of 3",
                                                      "abc@0 1 of 3 Wrapped to the top"};
        QTest::newRow("backward round") << three << "abc" << "PPP"
                                        << QStringList{"abc@0 1 of 3", "abc@14 3 of 3 Wrapped to the bottom",
                                                       "abc@9 2 of 3", "abc@0 1 of 3"};
        QTest::newRow("back and forth") << three << "abc" << "NPPN"
                                        << QStringList{"abc@0 1 of 3", "abc@9 2 of 3", "abc@0 1 of 3",
                                                       "abc@14 3 of 3 Wrapped to the bottom", "abc@0 1 of 3 Wrapped to the top"};
        QTest::newRow("the only match") << std::vector<std::string>{"x abc"} << "abc" << "NP"
                                        << QStringList{"abc@2 1 of 1", "abc@2 1 of 1 Wrapped to the top",
                                                       "abc@2 1 of 1 Wrapped to the bottom"};
        QTest::newRow("overlapping") << std::vector<std::string>{"aaaa"} << "aa" << "NNN"
                                     << QStringList{"aa@0 1 of 3", "aa@1 2 of 3", "aa@2 3 of 3",
                                                    "aa@0 1 of 3 Wrapped to the top"};
    }

    void nextAndPreviousStepAndWrap()
    {
        QFETCH(std::vector<std::string>, lines);
        QFETCH(QString, text);
        QFETCH(QString, keys);
        QFETCH(QStringList, expected);
        const auto store = storeOf(lines);
        FindSession s(*store);
        s.Start(0);
        s.SetText(text.toStdString());
        QStringList seen;
        const auto look = [&] {
            settled(s);
            seen << (shown(*store, s) + QLatin1Char(' ') + s.CountText() + (s.Note().isEmpty() ? QString() : QLatin1Char(' ') + s.Note()));
        };
        look();
        for (const QChar key : keys) {
            key == QLatin1Char('N') ? s.Next() : s.Previous();
            look();
        }
        QCOMPARE(seen, expected);
    }

    // Typing after Next goes on from the match Next went to; a new text starts the count again.
    void typingGoesOnFromTheLastMatchMovedTo()
    {
        const auto store = storeOf({"ab1", "ab2", "ab3"});
        FindSession s(*store);
        s.Start(0);
        s.SetText("ab");
        settled(s);
        s.Next();
        settled(s);
        QCOMPARE(shown(*store, s), QStringLiteral("ab@5"));
        s.SetText("ab3");
        settled(s);
        QCOMPARE(shown(*store, s), QStringLiteral("ab3@10"));
        s.SetText("ab1");
        settled(s);
        QCOMPARE(shown(*store, s), QStringLiteral("ab1@0"));
        QCOMPARE(s.Note(), QStringLiteral("Wrapped to the top"));
        QCOMPARE(s.CountText(), QStringLiteral("1 of 1"));
    }

    // A large store is counted over many turns of the event loop: a timer due at once fires
    // before the count is done, and the count comes out right.
    void countYieldsToTheEventLoop()
    {
        const auto store = bigStore(24, {1000, 200000});
        FindSession s(*store);
        s.Start(0);
        s.SetText("NEEDLE");
        bool countedWhenTimerFired = true;
        QTimer::singleShot(0, [&] { countedWhenTimerFired = s.Counted(); });
        QTRY_VERIFY(!s.Searching());
        QCOMPARE(s.Current()->from, store->LineStart(1000) + 40);
        settled(s);
        QVERIFY(!countedWhenTimerFired);
        QCOMPARE(s.CountText(), QStringLiteral("1 of 2"));
    }

    // Next while the count is still on its way: the number comes when the count gets there.
    void numbersMatchesTheCountHasNotReached()
    {
        const auto store = bigStore(24, {10, 200000, 200001});
        FindSession s(*store);
        // Next at once when the first match is found, before the count has begun.
        connect(&s, &FindSession::CurrentChanged, this, [&] {
            if (s.Current() && store->LineOf(s.Current()->from) == 10)
                s.Next();
        });
        s.Start(0);
        s.SetText("needle");
        QTRY_VERIFY(s.Current() && !s.Searching() && store->LineOf(s.Current()->from) == 200000);
        s.Next();
        settled(s);
        QCOMPARE(store->LineOf(s.Current()->from), 200001);
        QCOMPARE(s.CountText(), QStringLiteral("3 of 3"));
        s.Previous();
        settled(s);
        QCOMPARE(s.CountText(), QStringLiteral("2 of 3"));
    }

    // Lines that arrive are counted as they come; a text that had no match finds the first
    // one to arrive.
    void arrivingLinesAreCountedAndFound()
    {
        const auto store = storeOf({"GGA", "RMC"});
        FindSession s(*store);
        s.Start(0);
        s.SetText("GSV");
        settled(s);
        QCOMPARE(s.CountText(), QStringLiteral("No matches"));
        QVERIFY(store->AppendLine("GSV,1"));
        QTRY_COMPARE(shown(*store, s), QStringLiteral("GSV@10"));
        QTRY_COMPARE(s.CountText(), QStringLiteral("1 of 1"));
        QVERIFY(store->AppendLine("GSV,2"));
        QTRY_COMPARE(s.CountText(), QStringLiteral("1 of 2"));
        QCOMPARE(shown(*store, s), QStringLiteral("GSV@10")); // stays on the match shown
    }

    // An edit moves the bytes: the session searches again from its origin (where Next went)
    // and counts afresh.
    void anEditStartsAgain()
    {
        const auto store = storeOf({"abc", "abc", "abc"});
        FindSession s(*store);
        s.Start(0);
        s.SetText("abc");
        settled(s);
        s.Next();
        settled(s);
        QCOMPARE(s.CountText(), QStringLiteral("2 of 3"));
        QVERIFY(store->Remove(0, 5)); // "abc\r\n"
        QTRY_COMPARE(s.CountText(), QStringLiteral("2 of 2"));
        QCOMPARE(shown(*store, s), QStringLiteral("abc@5"));
    }

    // The store tells the session of its changes: a match that arrives is counted, and an edit
    // searches again, in the next turns of the event loop with no interval waited for.
    void storeChangesAreTakenUpInTheNextTurns()
    {
        const auto store = storeOf({"abc", "xyz"});
        const auto session = settledOn(*store, "abc");
        FindSession &s = *session;
        QCOMPARE(s.CountText(), QStringLiteral("1 of 1"));
        QVERIFY(store->AppendLine("abc"));
        QVERIFY(inEventLoopTurns([&] { return s.CountText() == QStringLiteral("1 of 2"); }));
        QVERIFY(store->Remove(0, 5)); // "abc\r\n"
        QVERIFY(inEventLoopTurns([&] { return shown(*store, s) == QStringLiteral("abc@5") && s.Counted(); }));
        QCOMPARE(s.CountText(), QStringLiteral("1 of 1"));
    }

    // A stopped session does nothing more and keeps its match.
    void stoppedKeepsTheMatch()
    {
        const auto store = storeOf({"abc", "abc"});
        FindSession s(*store);
        s.Start(0);
        s.SetText("abc");
        settled(s);
        s.Stop();
        s.Next();
        QVERIFY(!s.Searching());
        QCOMPARE(shown(*store, s), QStringLiteral("abc@0"));
    }

    // The matches to mark on screen: those overlapping the range, overlapping ones too.
    void marksTheMatchesInARange()
    {
        const auto store = storeOf({"aaa b aa", "aa"});
        FindSession s(*store);
        s.Start(0);
        s.SetText("aa");
        settled(s);
        std::vector<qint64> starts;
        for (const FindSession::Match &m : s.MatchesIn(1, 10))
            starts.push_back(m.from);
        QCOMPARE(starts, (std::vector<qint64>{0, 1, 6}));
        QCOMPARE(s.MatchesIn(0, store->ByteSize()).back().from, 10);
    }
};

QTEST_GUILESS_MAIN(TextFindTest)
#include "textfind_test.moc"

// The stored queue of progress reports and the record file under it: what a later
// start reads back after answers, drops, a torn write and a rewrite, byte for byte.
#include "analytics/ProgressReportQueue.h"
#include "TempDir.h"
#include "engine/io/RecordFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using testing_support::TempDir;

std::vector<std::string> Targets(const ProgressReportQueue& queue) {
    std::vector<std::string> out;
    for (const auto& r : queue.reports())
        out.push_back(r.target);
    return out;
}

// A later start's view of `file`.
std::vector<std::string> Reopened(const std::filesystem::path& file) {
    ProgressReportQueue later;
    std::string error;
    EXPECT_TRUE(later.Open(file, error)) << error;
    return Targets(later);
}

std::string Text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ProgressReportQueueTest, ALaterStartGetsTheUnansweredReportsInTheOrderTheyWereBuilt) {
    TempDir dir;
    const auto file = dir / ProgressReportQueue::FILE_NAME;
    std::uint64_t second = 0;
    {
        ProgressReportQueue queue;
        std::string error;
        ASSERT_TRUE(queue.Open(file, error)) << error;
        EXPECT_EQ(queue.size(), 0u);
        const auto first = queue.Add("progress?score=1").id;
        second = queue.Add("progress?score=2").id;
        queue.Add("progress?score=3");
        queue.Remove(first);
        queue.Remove(first); // twice: no harm
        queue.Remove(999);   // unknown: ignored
    }
    EXPECT_EQ(Reopened(file), (std::vector<std::string>{"progress?score=2", "progress?score=3"}));
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A start rewrote the file with the open reports only; ids go on past the old ones,
    // so a report of this run sorts after those of the last.
    ProgressReportQueue queue;
    std::string error;
    ASSERT_TRUE(queue.Open(file, error));
    EXPECT_EQ(Text(file), "+" + std::to_string(second) + " progress?score=2\n+" + std::to_string(second + 1) +
                              " progress?score=3\n");
    EXPECT_GT(queue.Add("progress?score=4").id, second + 1);
    queue.Remove(second);
    EXPECT_EQ(Reopened(file), (std::vector<std::string>{"progress?score=3", "progress?score=4"}));
}

TEST(ProgressReportQueueTest, DamagedAndTornLinesAreSkippedAndTheNextRecordStartsALineOfItsOwn) {
    TempDir dir;
    const auto file = dir / ProgressReportQueue::FILE_NAME;
    std::ofstream(file) << "+1 progress?score=1\n"
                           "garbage\n"
                           "+x progress?score=9\n"
                           "+2\n"
                           "-7\n"
                           "+3 progress?score=3\n"
                           "-1\n"
                           "+4 progress?sco"; // the program was killed in the middle of this write
    ProgressReportQueue queue;
    std::string error;
    ASSERT_TRUE(queue.Open(file, error)) << error;
    EXPECT_EQ(Targets(queue), (std::vector<std::string>{"progress?score=3"}));
    queue.Add("progress?score=5");
    EXPECT_EQ(Reopened(file), (std::vector<std::string>{"progress?score=3", "progress?score=5"}));
    // A temporary left by a rewrite that was cut short is not read and goes.
    std::ofstream(file.string() + ".tmp") << "+9 progress?score=9\n";
    EXPECT_EQ(Reopened(file), (std::vector<std::string>{"progress?score=3", "progress?score=5"}));
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
}

TEST(ProgressReportQueueTest, AFullQueueDropsTheOldestNotOnTheWireAndCountsEveryDrop) {
    TempDir dir;
    const auto file = dir / ProgressReportQueue::FILE_NAME;
    ProgressReportQueue queue;
    std::string error;
    ASSERT_TRUE(queue.Open(file, error));
    const std::size_t max = ProgressReportQueue::MAX_STORED;
    std::vector<std::uint64_t> ids;
    for (std::size_t i = 1; i <= max; ++i)
        ids.push_back(queue.Add("r" + std::to_string(i)).id);
    // r1 and r2 are on the wire: r3 makes room, then r4.
    auto onTheWire = [&](std::uint64_t id) { return id == ids[0] || id == ids[1]; };
    auto added = queue.Add("r" + std::to_string(max + 1), onTheWire);
    ASSERT_TRUE(added.dropped);
    EXPECT_EQ(added.dropped->target, "r3");
    added = queue.Add("r" + std::to_string(max + 2), onTheWire);
    ASSERT_TRUE(added.dropped);
    EXPECT_EQ(added.dropped->target, "r4");
    // Without a say, the very oldest goes.
    EXPECT_EQ(queue.Add("r" + std::to_string(max + 3)).dropped->target, "r1");
    EXPECT_EQ(queue.size(), max);
    EXPECT_EQ(queue.droppedCount(), 3u);

    const auto kept = Reopened(file);
    ASSERT_EQ(kept.size(), max);
    EXPECT_EQ(kept.front(), "r2");
    EXPECT_EQ(kept[1], "r5");
    EXPECT_EQ(kept.back(), "r" + std::to_string(max + 3));
}

TEST(ProgressReportQueueTest, AFileOverTheBoundKeepsTheNewestAndCrossedOutLinesAreCompactedAway) {
    TempDir dir;
    const auto file = dir / ProgressReportQueue::FILE_NAME;
    {
        std::ofstream out(file);
        for (std::size_t i = 1; i <= ProgressReportQueue::MAX_STORED + 5; ++i)
            out << "+" << i << " r" << i << "\n";
    }
    ProgressReportQueue queue;
    std::string error;
    ASSERT_TRUE(queue.Open(file, error));
    EXPECT_EQ(queue.size(), ProgressReportQueue::MAX_STORED);
    EXPECT_EQ(queue.droppedCount(), 5u);
    EXPECT_EQ(queue.reports().front().target, "r6");

    // Answering them all leaves a short file, not one line per answer.
    while (queue.size() > 0)
        queue.Remove(queue.reports().front().id);
    EXPECT_LT(Text(file).size(), 2000u);
    EXPECT_TRUE(Reopened(file).empty());
}

TEST(ProgressReportQueueTest, WithoutAUsableFileTheQueueWorksInMemory) {
    TempDir dir;
    ProgressReportQueue queue;
    std::string error;
    EXPECT_FALSE(queue.Open(dir / "missing-folder" / ProgressReportQueue::FILE_NAME, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(queue.isStored());
    const auto id = queue.Add("r1").id;
    queue.Add("r2");
    queue.Remove(id);
    EXPECT_EQ(Targets(queue), (std::vector<std::string>{"r2"}));
}

TEST(RecordFileTest, RecordsWithLineBreaksAreRefusedAndARewriteReplacesTheWholeFile) {
    TempDir dir;
    engine::RecordFile records;
    std::vector<std::string> read;
    std::string error;
    ASSERT_TRUE(records.Open(dir / "f", 1024, read, error));
    EXPECT_TRUE(records.Append("a", error));
    EXPECT_FALSE(records.Append("b\nc", error));
    EXPECT_FALSE(records.Append("d\re", error));
    EXPECT_TRUE(records.Rewrite({"x", "y"}, error)) << error;
    EXPECT_TRUE(records.Append("z", error));
    EXPECT_EQ(Text(dir / "f"), "x\ny\nz\n");
    // Larger than the bound: not read, and cut to nothing.
    engine::RecordFile again;
    ASSERT_TRUE(again.Open(dir / "f", 3, read, error));
    EXPECT_TRUE(read.empty());
    EXPECT_TRUE(again.Append("w", error));
    EXPECT_EQ(Text(dir / "f"), "w\n");
}

} // namespace

// Md5Lanes against OpenSSL's MD5: single lengths around the block edges, many streams fed interleaved,
// the lanes' scheduling and bounds, and handles used wrongly; on the AVX2 lanes and the portable ones.
#include "engine/net/md5_lanes.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using Engine::Md5Lanes;

namespace {

Md5Lanes::Digest Reference(const std::string& bytes) {
    Md5Lanes::Digest digest{};
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_md5(), nullptr);
    return digest;
}

std::string Bytes(std::size_t size, std::uint32_t seed) {
    std::string s(size, '\0');
    std::mt19937 rng(seed);
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

struct Path {
    const char* name;
    bool avx2;
};

class Md5LanesTest : public testing::TestWithParam<Path> {
protected:
    void SetUp() override {
        if (GetParam().avx2 && !Md5Lanes().UsesAvx2()) GTEST_SKIP() << "this processor has no AVX2";
    }
    Md5Lanes::Limits Limits(std::size_t total = 1024 * 1024, std::size_t stream = 256 * 1024) const {
        return {.totalPending = total, .streamPending = stream, .avx2 = GetParam().avx2};
    }
};

INSTANTIATE_TEST_SUITE_P(Paths, Md5LanesTest, testing::Values(Path{"Avx2", true}, Path{"Portable", false}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

}  // namespace

TEST_P(Md5LanesTest, TheChosenPathIsTheOneAsked) {
    EXPECT_EQ(Md5Lanes(Limits()).UsesAvx2(), GetParam().avx2);
}

// Lengths on both sides of where the padding needs a second block, given whole and in odd pieces, alone
// and with seven other streams of the same length beside them so the lanes carry them.
TEST_P(Md5LanesTest, DigestsEqualOpenSslAtTheBlockEdges) {
    for (const std::size_t length : {0, 1, 55, 56, 63, 64, 65, 119, 120, 127, 128, 129, 4096, 1000003}) {
        SCOPED_TRACE(length);
        const std::string bytes = Bytes(length, static_cast<std::uint32_t>(length));
        const auto expected = Reference(bytes);
        for (const std::size_t piece : {length, std::size_t{1}, std::size_t{7}, std::size_t{64}}) {
            if (piece == 0 || (piece == 1 && length > 5000)) continue;
            SCOPED_TRACE(piece);
            Md5Lanes lanes(Limits());
            std::vector<Md5Lanes::Stream> streams;
            for (int i = 0; i < Md5Lanes::kLanes; ++i) streams.push_back(lanes.Open());
            for (std::size_t at = 0; at < length; at += piece)
                for (const auto s : streams) lanes.Update(s, bytes.data() + at, std::min(piece, length - at));
            for (const auto s : streams) EXPECT_EQ(lanes.Final(s), expected);
            EXPECT_EQ(lanes.PendingBytes(), 0u);
        }
        Md5Lanes alone(Limits());
        const auto s = alone.Open();
        alone.Update(s, bytes.data(), bytes.size());
        EXPECT_EQ(alone.Final(s), expected);
    }
}

// Up to forty streams at once, fed in random pieces in random order; some are closed half-way and their
// slots reused by new streams, every finished one is checked. Tight bounds flush all the time; the default
// ones leave the lanes long runs.
TEST_P(Md5LanesTest, InterleavedStreamsOpenedAndClosedAtRandomAllMatch) {
    struct Bounds {
        std::size_t total, stream;
    };
    for (const Bounds bounds : {Bounds{1024 * 1024, 256 * 1024}, Bounds{4096, 1024}, Bounds{64, 64}}) {
        SCOPED_TRACE(bounds.total);
        Md5Lanes lanes(Limits(bounds.total, bounds.stream));
        std::mt19937 rng(20240607);
        struct Fed {
            Md5Lanes::Stream stream;
            std::string bytes;
            std::size_t given = 0;
        };
        std::vector<Fed> live;
        int finished = 0, closed = 0;
        const auto open = [&] {
            const std::size_t length = rng() % 4 == 0 ? rng() % 200 : rng() % 300000;
            live.push_back({lanes.Open(), Bytes(length, static_cast<std::uint32_t>(rng())), 0});
        };
        for (int i = 0; i < 30; ++i) open();
        for (int step = 0; step < 3000 && !live.empty(); ++step) {
            const std::size_t pick = rng() % live.size();
            Fed& fed = live[pick];
            const std::size_t piece = std::min<std::size_t>(rng() % 20000, fed.bytes.size() - fed.given);
            lanes.Update(fed.stream, fed.bytes.data() + fed.given, piece);
            fed.given += piece;
            ASSERT_LE(lanes.PendingBytes(), std::max<std::size_t>(bounds.total, 64 * live.size()));
            if (fed.given == fed.bytes.size()) {
                ASSERT_EQ(lanes.Final(fed.stream), Reference(fed.bytes)) << "step " << step;
                ++finished;
            } else if (rng() % 50 == 0) {
                lanes.Close(fed.stream);
                EXPECT_FALSE(lanes.IsOpen(fed.stream));
                ++closed;
            } else {
                continue;
            }
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(pick));
            if (step < 2000) open();
        }
        for (auto& fed : live) {
            lanes.Update(fed.stream, fed.bytes.data() + fed.given, fed.bytes.size() - fed.given);
            ASSERT_EQ(lanes.Final(fed.stream), Reference(fed.bytes));
            ++finished;
        }
        EXPECT_GT(finished, 30);
        EXPECT_GT(closed, 0);
        EXPECT_EQ(lanes.PendingBytes(), 0u);
        // A bound of one block flushes at every update, when only that stream has a block.
        if (bounds.total > 64) {
            EXPECT_GT(lanes.counters().laneBlocks, 0u);
        }
    }
}

// Twenty downloads' worth fed in 16 KiB pieces keep all eight lanes busy: a lane whose stream runs dry
// takes the next one. The leftovers of one or two streams go alone.
TEST_P(Md5LanesTest, LanesStayBusyAndTheLastStreamsGoAlone) {
    Md5Lanes lanes(Limits());
    std::vector<std::string> bytes;
    std::vector<Md5Lanes::Stream> streams;
    for (int i = 0; i < 20; ++i) {
        bytes.push_back(Bytes(64 * 1024 + 64 * static_cast<std::size_t>(i), static_cast<std::uint32_t>(i)));
        streams.push_back(lanes.Open());
    }
    for (std::size_t at = 0; at < bytes.back().size(); at += 16 * 1024)
        for (int i = 0; i < 20; ++i)
            if (at < bytes[i].size())
                lanes.Update(streams[i], bytes[i].data() + at,
                             std::min<std::size_t>(16 * 1024, bytes[i].size() - at));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(lanes.Final(streams[i]), Reference(bytes[i]));
    const auto& counters = lanes.counters();
    const double busy = static_cast<double>(counters.laneBlocks) /
                        static_cast<double>(counters.laneRounds * Md5Lanes::kLanes);
    EXPECT_GT(busy, 0.9) << counters.laneBlocks << " blocks in " << counters.laneRounds << " rounds";
    EXPECT_LT(counters.scalarBlocks, counters.laneBlocks / 20);

    // A stream being finished takes others beside it only while it needs the lanes; the rest of their blocks
    // wait for the next stream to finish.
    Md5Lanes company(Limits());
    const std::string shortBody = Bytes(128, 7), longBody = Bytes(64 * 1024, 8);
    const auto finishing = company.Open();
    company.Update(finishing, shortBody.data(), shortBody.size());
    std::vector<Md5Lanes::Stream> others;
    for (int i = 0; i < Md5Lanes::kLanes - 1; ++i) {
        others.push_back(company.Open());
        company.Update(others.back(), longBody.data(), longBody.size());
    }
    EXPECT_EQ(company.Final(finishing), Reference(shortBody));
    EXPECT_EQ(company.counters().laneRounds, 2u);
    EXPECT_EQ(company.PendingBytes(), others.size() * (longBody.size() - 128));
    // One with only a tail to finish hashes nothing of the others.
    const auto tiny = company.Open();
    company.Update(tiny, "tail", 4);
    const auto pending = company.PendingBytes();
    EXPECT_EQ(company.Final(tiny), Reference("tail"));
    EXPECT_EQ(company.PendingBytes(), pending - 4);
    for (const auto s : others) EXPECT_EQ(company.Final(s), Reference(longBody));
    EXPECT_EQ(company.PendingBytes(), 0u);

    // One stream alone never pays for eight lanes.
    Md5Lanes one(Limits());
    const auto s = one.Open();
    const std::string lone = Bytes(3 * 1024 * 1024 + 17, 99);
    for (std::size_t at = 0; at < lone.size(); at += 16 * 1024)
        one.Update(s, lone.data() + at, std::min<std::size_t>(16 * 1024, lone.size() - at));
    EXPECT_EQ(one.Final(s), Reference(lone));
    EXPECT_EQ(one.counters().laneRounds, 0u);
    EXPECT_EQ(one.counters().scalarBlocks, lone.size() / 64 + 1);
}

// A stream's own bound flushes it before the total one does, and one large update is taken in pieces, so
// no buffer grows past the bound; whatever is left after a flush is the tails.
TEST_P(Md5LanesTest, BoundsFlushAndKeepOnlyTails) {
    Md5Lanes lanes(Limits(1024 * 1024, 4096));
    const auto big = lanes.Open(), small = lanes.Open();
    const std::string huge = Bytes(10 * 1024 * 1024 + 3, 5);
    lanes.Update(small, "abc", 3);
    lanes.Update(big, huge.data(), huge.size());
    EXPECT_LT(lanes.PendingBytes(), 4096u + 3);
    lanes.Flush();
    EXPECT_EQ(lanes.PendingBytes(), 3u + (huge.size() % 64));
    EXPECT_EQ(lanes.Final(big), Reference(huge));
    EXPECT_EQ(lanes.Final(small), Reference("abc"));

    Md5Lanes total(Limits(8192, 1024 * 1024));
    std::vector<Md5Lanes::Stream> streams;
    std::vector<std::string> fed(10);
    for (int i = 0; i < 10; ++i) streams.push_back(total.Open());
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < 10; ++i) {
            const std::string piece = Bytes(100 + static_cast<std::size_t>(round * i % 333), round * 10 + i);
            total.Update(streams[i], piece.data(), piece.size());
            fed[i] += piece;
            ASSERT_LT(total.PendingBytes(), 8192u);
        }
    }
    for (int i = 0; i < 10; ++i) EXPECT_EQ(total.Final(streams[i]), Reference(fed[i]));
}

// Many streams opened up front (a queue of downloads) and each fed in its turn hold no more buffer once
// they end than the streams running together need; the next streams reuse those buffers.
TEST_P(Md5LanesTest, EndedStreamsGiveTheirBuffersBack) {
    const std::size_t total = 256 * 1024, stream = 64 * 1024;
    Md5Lanes lanes(Limits(total, stream));
    std::vector<Md5Lanes::Stream> queued;
    for (int i = 0; i < 400; ++i) queued.push_back(lanes.Open());
    const std::string body = Bytes(100 * 1024 + 5, 3);
    const auto expected = Reference(body);
    for (std::size_t next = 0; next < queued.size(); next += 4) {
        for (std::size_t at = 0; at < body.size(); at += 16 * 1024)
            for (std::size_t i = next; i < next + 4; ++i)
                lanes.Update(queued[i], body.data() + at, std::min<std::size_t>(16 * 1024, body.size() - at));
        for (std::size_t i = next; i < next + 4; ++i) ASSERT_EQ(lanes.Final(queued[i]), expected);
        ASSERT_LE(lanes.BufferBytes(), 2 * (total + stream)) << "after " << next + 4 << " streams";
    }
    lanes.Reset();
    EXPECT_EQ(lanes.BufferBytes(), 0u);
}

// Many streams fed side by side and then ended together hold no more buffer than the bound (what may be
// pending in all, and one stream's own bound) once their blocks are hashed, beside a tail's block for each
// stream still open; the spares they leave stay within the bound too.
TEST_P(Md5LanesTest, ManyStreamsEndingTogetherStayWithinTheBufferBound) {
    const std::size_t total = 256 * 1024, stream = 64 * 1024;
    Md5Lanes lanes(Limits(total, stream));
    const std::string body = Bytes(150 * 1024 + 9, 4);
    const auto expected = Reference(body);
    for (const std::size_t count : {40, 3, 64}) {
        SCOPED_TRACE(count);
        std::vector<Md5Lanes::Stream> streams;
        for (std::size_t i = 0; i < count; ++i) streams.push_back(lanes.Open());
        for (std::size_t at = 0; at < body.size(); at += 16 * 1024)
            for (const auto s : streams)
                lanes.Update(s, body.data() + at, std::min<std::size_t>(16 * 1024, body.size() - at));
        lanes.Flush();
        EXPECT_LE(lanes.BufferBytes(), total + stream + count * 64);
        for (std::size_t i = 0; i < count; ++i) {
            ASSERT_EQ(lanes.Final(streams[i]), expected);
            ASSERT_LE(lanes.BufferBytes(), total + stream + (count - i - 1) * 64);
        }
        EXPECT_LE(lanes.BufferBytes(), total + stream);
    }
}

// Handles used wrongly: a second Close, a handle kept past Close, Final or Reset, and two callers feeding
// one stream (their bytes follow each other in call order).
TEST_P(Md5LanesTest, StaleHandlesNeverReachAnotherStream) {
    Md5Lanes lanes(Limits());
    EXPECT_FALSE(lanes.IsOpen(0));
    const auto first = lanes.Open();
    lanes.Update(first, "dropped", 7);
    lanes.Close(first);
    lanes.Close(first);  // harmless
    const auto reused = lanes.Open();
    EXPECT_NE(reused, first);
    lanes.Close(first);  // still harmless, and the stream now in its slot is untouched
    EXPECT_TRUE(lanes.IsOpen(reused));
    EXPECT_THROW(lanes.Update(first, "x", 1), std::logic_error);
    EXPECT_THROW(lanes.Final(first), std::logic_error);
    EXPECT_THROW(lanes.Update(0, "x", 1), std::logic_error);
    lanes.Update(reused, "one ", 4);
    lanes.Update(reused, "two", 3);
    EXPECT_EQ(lanes.Final(reused), Reference("one two"));
    EXPECT_THROW(lanes.Final(reused), std::logic_error);

    const auto before = lanes.Open();
    lanes.Update(before, Bytes(5000, 1).data(), 5000);
    lanes.Reset();
    EXPECT_EQ(lanes.PendingBytes(), 0u);
    EXPECT_FALSE(lanes.IsOpen(before));
    const auto after = lanes.Open();
    lanes.Close(before);
    EXPECT_TRUE(lanes.IsOpen(after));
    EXPECT_EQ(lanes.Final(after), Reference(""));
}

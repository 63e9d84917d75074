/*
 * IO requests against the emulated card: what the control block carries for
 * reads and for synchronous and asynchronous writes, and the completion calls.
 */
#include <errno.h>
#include <string.h>
#include <vector>
#include "ruklib.h"
#include "card_fixture.h"

// Drives the library's vectored write, read and completion calls on the open emulated card and
// checks them from two sides. Return values, errno and ids show what the caller gets; the request
// log, fetched by a separate ruksim run, shows what reached the card. Failures are set up through
// sim_ok before the calls that are to meet them.
class AioTest : public OpenCardTest {
protected:
	/* The last request-log line that starts with name. */
	std::string last_logged(const std::string &name)
	{
		std::string log = request_log(), found;
		size_t at = 0;
		// Each later match replaces the one before, so the last stays; with no match the result is
		// empty.
		while ((at = log.find(name, at)) != std::string::npos) {
			size_t end = log.find('\n', at);
			found = log.substr(at, end - at);
			at = end;
		}
		return found;
	}
};

TEST_F(AioTest, VectoredWriteThenReadBack)
{
	// Different fill bytes show that the two buffers land in vector order.
	std::vector<char> a(4096, 'a'), b(4096, 'b'), back(8192, 0);
	struct iovec iov[2] = {{a.data(), a.size()}, {b.data(), b.size()}};
	// Starts at a value other than the expected 0, so the check proves the id was stored.
	uint64_t id = 77;
	ASSERT_EQ(ruk_async_write_vec(fd_, NV_NORMAL_IO, iov, 2, 8192, 65536, &id), 8192);
	EXPECT_EQ(id, 0u) << "the first asynchronous request";
	EXPECT_NE(last_logged("AIO").find("io_sync=0"), std::string::npos) << last_logged("AIO");
	ASSERT_EQ(ruk_wait_on_completion(fd_, id), 0);
	EXPECT_EQ(ruk_get_completed_id(fd_), 0u);

	ASSERT_EQ(ruk_read(fd_, back.data(), back.size(), 65536), 8192);
	EXPECT_EQ(memcmp(back.data(), a.data(), 4096), 0);
	EXPECT_EQ(memcmp(back.data() + 4096, b.data(), 4096), 0);
	std::string rd = last_logged("AIO");
	EXPECT_NE(rd.find("io_op=0"), std::string::npos) << rd;
	EXPECT_NE(rd.find("io_sync=1"), std::string::npos) << rd;
	EXPECT_NE(rd.find("io_type=1"), std::string::npos) << rd;
	EXPECT_NE(rd.find("io_vcnt=1"), std::string::npos) << rd;
}

TEST_F(AioTest, NullIdMeansSynchronousAndIdsFollowSubmission)
{
	std::vector<char> buf(512, 'x');
	struct iovec iov = {buf.data(), buf.size()};
	ASSERT_EQ(ruk_async_write_vec(fd_, NV_BARRIER_IO, &iov, 1, 512, 0, nullptr), 512);
	std::string sync = last_logged("AIO");
	EXPECT_NE(sync.find("io_sync=1"), std::string::npos) << sync;
	EXPECT_NE(sync.find("io_type=1"), std::string::npos) << sync;

	// The synchronous write above takes no part here: only the ids of these three must be
	// consecutive.
	uint64_t ids[3];
	for (uint64_t &id : ids)
		ASSERT_EQ(ruk_async_write_vec(fd_, NV_NORMAL_IO, &iov, 1, 512, 0, &id), 512);
	EXPECT_EQ(ids[1], ids[0] + 1);
	EXPECT_EQ(ids[2], ids[1] + 1);
	// Two later requests have been submitted by now, and waiting for the oldest must still
	// succeed.
	EXPECT_EQ(ruk_wait_on_completion(fd_, ids[0]), 0) << "an id already completed";
}

TEST_F(AioTest, FailuresPassTheDriverResultThrough)
{
	std::vector<char> buf(512, 'x');
	struct iovec iov = {buf.data(), buf.size()};
	uint64_t id = 5;
	// Two failures: one for the write, one for the read after it.
	sim_ok({"fail", "AIO", "EIO", "--times", "2"});
	errno = 0;
	EXPECT_EQ(ruk_async_write_vec(fd_, NV_NORMAL_IO, &iov, 1, 512, 0, &id), -1);
	EXPECT_EQ(errno, EIO);
	EXPECT_EQ(id, 5u) << "nothing stored on failure";
	EXPECT_EQ(ruk_read(fd_, buf.data(), 512, 0), -1);

	sim_ok({"fail", "GET_COMPLETED_ID", "ETIME", "--times", "1"});
	// Failure is the largest value because 0 is a real id, the first one given out.
	EXPECT_EQ(ruk_get_completed_id(fd_), UINT64_MAX);
	sim_ok({"fail", "WAIT_COMPLETION", "EINTR", "--times", "1"});
	errno = 0;
	// The interrupted wait comes back to the caller as -1 with EINTR.
	EXPECT_EQ(ruk_wait_on_completion(fd_, 0), -1);
	EXPECT_EQ(errno, EINTR);
}

/* The caller's count is what a successful write returns, whatever the vector adds up to. */
TEST_F(AioTest, WriteReturnsTheCallersCount)
{
	// The vector holds 1024 bytes but the count passed is 512, so the result shows which one is
	// returned.
	std::vector<char> buf(1024, 'y');
	struct iovec iov = {buf.data(), buf.size()};
	uint64_t id = 0;
	EXPECT_EQ(ruk_async_write_vec(fd_, NV_NORMAL_IO, &iov, 1, 512, 0, &id), 512);
}

/*
 * Reads and writes of the card's memory through the driver's IO request:
 * a synchronous read into one buffer, and a vectored write that is
 * synchronous or asynchronous, normal or a barrier; plus the completed-ID
 * query and the wait. Nothing here prints; a refused request gives its
 * negated errno.
 */
#include <string.h>
#include "ruk_drv.h"
#include "ruklib.h"

ssize_t ruk_read(int fd, void *buf, size_t count, off_t offset)
{
	nv_aiocb_t cb;
	memset(&cb, 0, sizeof(cb));
	struct iovec iov = {buf, count};
	cb.io_offset = static_cast<u64_t>(offset);
	cb.io_size = count;
	cb.io_op = DMA_READ;
	cb.io_sync = 1;
	cb.io_type = NV_BARRIER_IO;
	cb.io_vcnt = 1;
	cb.io_vec = &iov;
	int ret = ruk_internal::ruk_ioctl(fd, RUK_IOC_AIO, &cb);
	return ret == 0 ? static_cast<ssize_t>(count) : ret;
}

/* A null nv_id asks for a synchronous write. */
ssize_t ruk_async_write_vec(int fd, ruk_iotype_t type, struct iovec *iovs, int num_vec,
			    size_t count, off_t offset, uint64_t *nv_id)
{
	nv_aiocb_t cb;
	memset(&cb, 0, sizeof(cb));
	cb.io_offset = static_cast<u64_t>(offset);
	cb.io_size = count;
	cb.io_op = DMA_WRITE;
	cb.io_sync = nv_id == nullptr ? 1 : 0;
	cb.io_type = type;
	cb.io_vcnt = static_cast<u32_t>(num_vec);
	cb.io_vec = iovs;
	int ret = ruk_internal::ruk_ioctl(fd, RUK_IOC_AIO, &cb);
	if (ret != 0)
		return ret;
	if (nv_id)
		*nv_id = cb.io_id;
	return static_cast<ssize_t>(count);
}

int ruk_get_completed_id(int fd, uint64_t *id)
{
	u64_t got = 0;
	int ret = ruk_internal::ruk_ioctl(fd, RUK_IOC_GET_COMPLETED_ID, &got);
	if (ret != 0)
		return ret;
	*id = got;
	return 0;
}

int ruk_wait_on_completion(int fd, uint64_t io_id)
{
	u64_t id = io_id;
	return ruk_internal::ruk_ioctl(fd, RUK_IOC_WAIT_COMPLETION, &id);
}

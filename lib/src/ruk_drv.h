/*
 * Driver requests, the only place the library calls ioctl. The plain forms
 * pass the driver's -1 and errno up unchanged, for the library's older
 * callers; the typed requests (ruk_req_*.cpp) use the checked forms, which
 * give 0 or the negative errno with errno left set to the same.
 */
#ifndef RUK_DRV_H
#define RUK_DRV_H

namespace ruk_internal {

int ruk_ioctl(int fd, unsigned long code, void *arg);
int ruk_ioctl_val(int fd, unsigned long code, unsigned long value);

/* -err, with errno set to err: how a typed call fails. */
int fail_with(int err);

int request(int fd, unsigned long code, void *arg);
int request_val(int fd, unsigned long code, unsigned long value);

/*
 * The same with the card's lock held around the request, for operations
 * that must be alone on the card; nests inside a caller's hold. A card
 * another program keeps past the lock's wait gives -ETIME and nothing is
 * sent; any other lock failure gives its own errno.
 */
int request_alone(int fd, unsigned long code, void *arg);
int request_val_alone(int fd, unsigned long code, unsigned long value);

}  // namespace ruk_internal

#endif /* RUK_DRV_H */

/*
 * The product kernel's C ABI: plain functions with scalar arguments, numeric
 * results, handles instead of pointers, and two memory views through which
 * audio leaves the kernel.
 *
 * Every entry point is exported as the kernel symbol prefix (a build setting,
 * see pendula/build_settings.h) followed by its own name. The engine is the
 * kernel's only caller; it reaches the entry points through a table of
 * function pointers (PendulaKernelApi) so that tests can put fake kernels in
 * the product kernel's place.
 *
 * Threads: set_panic_sink, runtime_init, create, destroy, input_view and
 * output_view run on the host's main thread; push_event and process on its
 * real-time thread. Calls for one instance never overlap; calls for
 * different instances may run at the same time on different threads.
 */
#ifndef PENDULA_ENGINE_KERNEL_ABI_H
#define PENDULA_ENGINE_KERNEL_ABI_H

#include <stdint.h>

#include "pendula/build_settings.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Version of this interface, as abi_version reports it. */
#define PENDULA_KERNEL_ABI_VERSION 2

/* Frames per process call and per channel of the output view. */
#define PENDULA_KERNEL_QUANTUM 128
/* Floats in the planar output view: channel 0 at 0..127, channel 1 at 128..255. */
#define PENDULA_KERNEL_OUTPUT_VIEW_FLOATS 256
/* Instances alive at once: create refuses a further one. */
#define PENDULA_KERNEL_MAX_INSTANCES 32
/* Events one instance holds for its next process call: push_event refuses a further one. */
#define PENDULA_KERNEL_EVENT_CAPACITY 64

/* Event kinds for push_event. */
#define PENDULA_KERNEL_EVENT_PARAMETER 1u
#define PENDULA_KERNEL_EVENT_NOTE_ON 2u
#define PENDULA_KERNEL_EVENT_NOTE_OFF 3u
#define PENDULA_KERNEL_EVENT_CONTROL_CHANGE 4u

/*
 * Called by the kernel when it meets an unrecoverable condition, just before
 * it terminates the process: the payload is not NUL-terminated, its length is
 * given; code_location identifies the trapping call site.
 */
typedef void (*pendula_kernel_panic_sink)(void* context, const uint8_t* payload, uint64_t length,
                                          uint64_t code_location);

#define PENDULA_KERNEL_PASTE_(a, b) a##b
#define PENDULA_KERNEL_PASTE(a, b) PENDULA_KERNEL_PASTE_(a, b)
/* The exported name of an entry point: PENDULA_KERNEL_SYMBOL(create). */
#define PENDULA_KERNEL_SYMBOL(suffix) PENDULA_KERNEL_PASTE(PENDULA_KERNEL_PREFIX_TOKEN, suffix)

#if defined(_WIN32)
#define PENDULA_KERNEL_EXPORT __declspec(dllexport)
#else
#define PENDULA_KERNEL_EXPORT __attribute__((visibility("default")))
#endif

/* [main-thread, before runtime_init] Installs the trap sink and its context. */
PENDULA_KERNEL_EXPORT void PENDULA_KERNEL_SYMBOL(set_panic_sink)(pendula_kernel_panic_sink sink, void* context);
/* [main-thread, once per process, may allocate] Initialises the kernel; returns 0. */
PENDULA_KERNEL_EXPORT double PENDULA_KERNEL_SYMBOL(runtime_init)(void);
/* [any thread] Returns PENDULA_KERNEL_ABI_VERSION. */
PENDULA_KERNEL_EXPORT double PENDULA_KERNEL_SYMBOL(abi_version)(void);
/* [main-thread] Collection service; not called by the engine. */
PENDULA_KERNEL_EXPORT void PENDULA_KERNEL_SYMBOL(collect)(void);
/* [main-thread, may allocate] Creates an instance; returns its handle, 0 = refused. */
PENDULA_KERNEL_EXPORT double PENDULA_KERNEL_SYMBOL(create)(uint32_t max_frames, uint32_t input_channels,
                                                           uint32_t output_channels, double sample_rate);
/* [main-thread] Destroys an instance; 0 = done, 1 = bad handle. */
PENDULA_KERNEL_EXPORT double PENDULA_KERNEL_SYMBOL(destroy)(uint32_t handle);
/* [main-thread] The instance's input view (never null; this kernel has no input). */
PENDULA_KERNEL_EXPORT void PENDULA_KERNEL_SYMBOL(input_view)(uint32_t handle, float** data, uint64_t* count);
/* [main-thread] The instance's planar output view, valid from create until destroy. */
PENDULA_KERNEL_EXPORT void PENDULA_KERNEL_SYMBOL(output_view)(uint32_t handle, float** data, uint64_t* count);
/* [audio-thread, active] Queues one event for the coming process call; 0 = queued. */
PENDULA_KERNEL_EXPORT double PENDULA_KERNEL_SYMBOL(push_event)(uint32_t handle, uint32_t kind, uint32_t frame,
                                                               uint32_t a, double value);
/* [audio-thread, active] Renders 1..128 frames into the output view; 0 = rendered. */
PENDULA_KERNEL_EXPORT double PENDULA_KERNEL_SYMBOL(process)(uint32_t handle, uint32_t frames);
/* [main-thread] Silences an instance and restores its defaults; 0 = done. */
PENDULA_KERNEL_EXPORT double PENDULA_KERNEL_SYMBOL(reset)(uint32_t handle);

/* The entry points as the engine calls them. */
typedef struct PendulaKernelApi {
  void (*set_panic_sink)(pendula_kernel_panic_sink sink, void* context);
  double (*runtime_init)(void);
  double (*abi_version)(void);
  void (*collect)(void);
  double (*create)(uint32_t max_frames, uint32_t input_channels, uint32_t output_channels, double sample_rate);
  double (*destroy)(uint32_t handle);
  void (*input_view)(uint32_t handle, float** data, uint64_t* count);
  void (*output_view)(uint32_t handle, float** data, uint64_t* count);
  double (*push_event)(uint32_t handle, uint32_t kind, uint32_t frame, uint32_t a, double value);
  double (*process)(uint32_t handle, uint32_t frames);
  double (*reset)(uint32_t handle);
} PendulaKernelApi;

#ifdef __cplusplus
}
#endif

#endif /* PENDULA_ENGINE_KERNEL_ABI_H */

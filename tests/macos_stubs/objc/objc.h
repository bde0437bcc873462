// Type-checking stub (see README.md): the Objective-C basic types. id, Class
// and SEL are built into the compiler.
#pragma once

#include <stdbool.h>

// BOOL is the C++ bool on arm64 macOS.
typedef bool BOOL;
#define YES __objc_yes
#define NO __objc_no

#ifndef nil
#define nil nullptr
#endif

#ifdef __cplusplus
#define PENDULA_STUB_EXTERN extern "C"
#else
#define PENDULA_STUB_EXTERN extern
#endif

#define NS_RETURNS_INNER_POINTER __attribute__((objc_returns_inner_pointer))
#define NS_ASSUME_NONNULL_BEGIN _Pragma("clang assume_nonnull begin")
#define NS_ASSUME_NONNULL_END _Pragma("clang assume_nonnull end")
#define NS_ENUM(type, name) enum name : type name; enum name : type
// In C++ a set of options is the integer type itself, so that or-ing two
// options gives the type back.
#ifdef __cplusplus
#define NS_OPTIONS(type, name) type name; enum : type
#else
#define NS_OPTIONS(type, name) enum name : type name; enum name : type
#endif

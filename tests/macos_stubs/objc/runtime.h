// Type-checking stub (see README.md): associated objects of the runtime.
#pragma once

#include <objc/NSObject.h>
#include <stdint.h>

NS_ASSUME_NONNULL_BEGIN

typedef NS_ENUM(uintptr_t, objc_AssociationPolicy){
    OBJC_ASSOCIATION_ASSIGN = 0,
    OBJC_ASSOCIATION_RETAIN_NONATOMIC = 1,
    OBJC_ASSOCIATION_COPY_NONATOMIC = 3,
    OBJC_ASSOCIATION_RETAIN = 01401,
    OBJC_ASSOCIATION_COPY = 01403,
};

// The key is compared by address and not by what it points to, so setter and getter must pass the
// same pointer. Setting a nil value removes the association.
PENDULA_STUB_EXTERN void objc_setAssociatedObject(id object, const void* key, id _Nullable value,
                                                  objc_AssociationPolicy policy);
PENDULA_STUB_EXTERN id _Nullable objc_getAssociatedObject(id object, const void* key);

NS_ASSUME_NONNULL_END

// Type-checking stub (see README.md): the view class the editor is added to,
// its window, and the panel that chooses a folder.
#pragma once

#include <Foundation/Foundation.h>

// Declares the AppKit classes without implementing them, so editor code can be type-checked but
// not run against this header. The open panel inherits its result URL, message and sheet methods
// from the save panel, and reports the user's choice through a completion handler.
NS_ASSUME_NONNULL_BEGIN

typedef NS_OPTIONS(NSUInteger, NSAutoresizingMaskOptions){
    // Each option is its own bit, so they combine with |: width and height sizable give 2 | 16 =
    // 18.
    NSViewNotSizable = 0,
    NSViewMinXMargin = 1,
    NSViewWidthSizable = 2,
    NSViewMaxXMargin = 4,
    NSViewMinYMargin = 8,
    NSViewHeightSizable = 16,
    NSViewMaxYMargin = 32,
};

typedef NSInteger NSModalResponse;
static const NSModalResponse NSModalResponseCancel = 0;
static const NSModalResponse NSModalResponseOK = 1;

@interface NSResponder : NSObject
@end

@interface NSWindow : NSResponder
- (void)makeKeyAndOrderFront:(nullable id)sender;
@end

@interface NSPanel : NSWindow
@end

@interface NSSavePanel : NSPanel
@property(nullable, readonly, copy) NSURL* URL;
@property(null_resettable, copy) NSString* message;
- (void)beginSheetModalForWindow:(NSWindow*)window completionHandler:(void (^)(NSModalResponse result))handler;
- (void)beginWithCompletionHandler:(void (^)(NSModalResponse result))handler;
- (void)cancel:(nullable id)sender;
@end

@interface NSOpenPanel : NSSavePanel
+ (NSOpenPanel*)openPanel;
// Choosing folders only takes canChooseFiles = NO together with canChooseDirectories = YES.
@property BOOL canChooseFiles;
@property BOOL canChooseDirectories;
@property BOOL allowsMultipleSelection;
@end

@interface NSView : NSResponder
- (instancetype)initWithFrame:(NSRect)frameRect;
// Neither retained nor cleared, so a saved copy can outlive the view it points to.
@property(nullable, readonly, unsafe_unretained) NSView* superview;
@property(nullable, readonly, assign) NSWindow* window;
@property NSAutoresizingMaskOptions autoresizingMask;
- (void)addSubview:(NSView*)view;
- (void)removeFromSuperview;
- (void)setFrameSize:(NSSize)newSize;
@end

NS_ASSUME_NONNULL_END

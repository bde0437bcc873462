// Manual reference counting in a file built with ARC.
// expect: ARC forbids explicit message send of 'release'
#import <Foundation/Foundation.h>

void dropTask(NSTask* task) { [task release]; }

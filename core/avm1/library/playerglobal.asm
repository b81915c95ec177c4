; The built-in library movie: the classes written in ActionScript. Run once
; in each global environment (as SWF 6 and as SWF 8), its scope the global
; scope; `o` is its scratch variable.
.version 8
Push "trace", 4, 100, 2, "ASnative"
CallFunction
SetVariable

; AsBroadcaster
Push "AsBroadcaster"
DefineFunction () {
}
SetVariable
Push "AsBroadcaster"
GetVariable
Push "broadcastMessage", 12, 101, 2, "ASnative"
CallFunction
SetMember
Push "AsBroadcaster"
GetVariable
Push "addListener"
DefineFunction2 regs=3 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 listener) {
 Push r:2, 1, r:1, "removeListener"
 CallMethod
 Pop
 Push r:2, 1, r:1, "_listeners"
 GetMember
 Push "push"
 CallMethod
 Pop
 Push true
 Return
}
SetMember
Push "AsBroadcaster"
GetVariable
Push "removeListener"
DefineFunction2 regs=5 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 listener) {
 Push r:1, "_listeners"
 GetMember
 StoreRegister 4
 Pop
 Push 0
 StoreRegister 3
 Pop
loop:
 Push r:3, r:4, "length"
 GetMember
 Less2
 Not
 If done
 Push r:4, r:3
 GetMember
 Push r:2
 Equals2
 Not
 If next
 Push 1, r:3, 2, r:4, "splice"
 CallMethod
 Pop
 Push true
 Return
next:
 Push r:3
 Increment
 StoreRegister 3
 Pop
 Jump loop
done:
 Push false
 Return
}
SetMember
Push "AsBroadcaster"
GetVariable
Push "initialize"
DefineFunction2 regs=3 flags=SuppressThis|SuppressArguments|SuppressSuper (r:2 broadcaster) {
 Push r:2, "broadcastMessage", 12, 101, 2, "ASnative"
 CallFunction
 SetMember
 Push r:2, "addListener", "AsBroadcaster"
 GetVariable
 Push "addListener"
 GetMember
 SetMember
 Push r:2, "removeListener", "AsBroadcaster"
 GetVariable
 Push "removeListener"
 GetMember
 SetMember
 Push r:2, "_listeners", 0, "Array"
 NewObject
 SetMember
 Push 3, "broadcastMessage,addListener,removeListener,_listeners", r:2, 3, "ASSetPropFlags"
 CallFunction
 Pop
}
SetMember
Push 131, null, "AsBroadcaster"
GetVariable
Push 3, "ASSetPropFlags"
CallFunction
Pop

; the system broadcasters
Push "Selection"
GetVariable
Push 1, "AsBroadcaster"
GetVariable
Push "initialize"
CallMethod
Pop
Push "Mouse"
GetVariable
Push 1, "AsBroadcaster"
GetVariable
Push "initialize"
CallMethod
Pop
Push "Key"
GetVariable
Push 1, "AsBroadcaster"
GetVariable
Push "initialize"
CallMethod
Pop
Push "TextField"
GetVariable
Push "prototype"
GetMember
Push 1, "AsBroadcaster"
GetVariable
Push "initialize"
CallMethod
Pop
Push "Stage"
GetVariable
Push 1, "AsBroadcaster"
GetVariable
Push "initialize"
CallMethod
Pop
Push "System"
GetVariable
Push "IME"
GetMember
Push 1, "AsBroadcaster"
GetVariable
Push "initialize"
CallMethod
Pop
Push "MovieClipLoader"
GetVariable
Push "prototype"
GetMember
Push 1, "AsBroadcaster"
GetVariable
Push "initialize"
CallMethod
Pop
Push "flash"
GetVariable
Push "net"
GetMember
Push "FileReference"
GetMember
Push "prototype"
GetMember
Push 1, "AsBroadcaster"
GetVariable
Push "initialize"
CallMethod
Pop
Push "flash"
GetVariable
Push "net"
GetMember
Push "FileReferenceList"
GetMember
Push "prototype"
GetMember
Push 1, "AsBroadcaster"
GetVariable
Push "initialize"
CallMethod
Pop

; ContextMenuItem
Push "ContextMenuItem"
DefineFunction2 regs=7 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 caption, r:3 callbackFunction, r:4 separatorBefore, r:5 enabled, r:6 visible) {
 Push r:1, "caption", r:2
 SetMember
 Push r:1, "onSelect", r:3
 SetMember
 Push r:1, "separatorBefore", r:4, null
 Equals2
 Not
 If sep
 Push false
 Jump sep_done
sep:
 Push r:4
sep_done:
 SetMember
 Push r:1, "enabled", r:5, null
 Equals2
 Not
 If en
 Push true
 Jump en_done
en:
 Push r:5
en_done:
 SetMember
 Push r:1, "visible", r:6, null
 Equals2
 Not
 If vis
 Push true
 Jump vis_done
vis:
 Push r:6
vis_done:
 SetMember
}
SetVariable
Push "ContextMenuItem"
GetVariable
Push "prototype"
GetMember
Push "copy"
DefineFunction2 regs=3 flags=PreloadThis|SuppressArguments|SuppressSuper () {
 Push 0, "ContextMenuItem"
 NewObject
 StoreRegister 2
 Pop
 Push r:2, "caption", r:1, "caption"
 GetMember
 SetMember
 Push r:2, "onSelect", r:1, "onSelect"
 GetMember
 SetMember
 Push r:2, "separatorBefore", r:1, "separatorBefore"
 GetMember
 SetMember
 Push r:2, "enabled", r:1, "enabled"
 GetMember
 SetMember
 Push r:2, "visible", r:1, "visible"
 GetMember
 SetMember
 Push r:2
 Return
}
SetMember
Push 1027, null, "ContextMenuItem"
GetVariable
Push "prototype"
GetMember
Push 3, "ASSetPropFlags"
CallFunction
Pop

; ContextMenu
Push "ContextMenu"
DefineFunction2 regs=3 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 callbackFunction) {
 Push r:1, "onSelect", r:2
 SetMember
 Push r:1, "builtInItems", "save", true, "zoom", true, "quality", true, "play", true, "loop", true, "rewind", true, "forward_back", true, "print", true, 8
 InitObject
 SetMember
 Push r:1, "customItems", 0, "Array"
 NewObject
 SetMember
}
SetVariable
Push "ContextMenu"
GetVariable
Push "prototype"
GetMember
Push "copy"
DefineFunction2 regs=4 flags=PreloadThis|SuppressArguments|SuppressSuper () {
 Push 0, "ContextMenu"
 NewObject
 StoreRegister 2
 Pop
 Push r:2, "onSelect", r:1, "onSelect"
 GetMember
 SetMember
 Push r:2, "builtInItems", r:1, "builtInItems"
 GetMember
 SetMember
 Push r:2, "customItems", 0, "Array"
 NewObject
 SetMember
 Push 0
 StoreRegister 3
 Pop
loop:
 Push r:3, r:1, "customItems"
 GetMember
 Push "length"
 GetMember
 Less2
 Not
 If done
 Push 0, r:1, "customItems"
 GetMember
 Push r:3
 GetMember
 Push "copy"
 CallMethod
 Push 1, r:2, "customItems"
 GetMember
 Push "push"
 CallMethod
 Pop
 Push r:3
 Increment
 StoreRegister 3
 Pop
 Jump loop
done:
 Push r:2
 Return
}
SetMember
Push "ContextMenu"
GetVariable
Push "prototype"
GetMember
Push "hideBuiltInItems"
DefineFunction2 regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {
 Push r:1, "builtInItems", "save", false, "zoom", false, "quality", false, "play", false, "loop", false, "rewind", false, "forward_back", false, "print", false, 8
 InitObject
 SetMember
}
SetMember
Push 1027, null, "ContextMenu"
GetVariable
Push "prototype"
GetMember
Push 3, "ASSetPropFlags"
CallFunction
Pop

; Error and AsSetupError
Push "Error"
DefineFunction2 regs=3 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 message) {
 Push r:2, undefined
 StrictEquals
 If skip
 Push r:1, "message", r:2
 SetMember
skip:
}
SetVariable
Push "AsSetupError"
DefineFunction2 regs=5 flags=SuppressThis|SuppressArguments|SuppressSuper (r:2 names) {
 Push ",", 1, r:2, "split"
 CallMethod
 StoreRegister 3
 Pop
 Push 0
 StoreRegister 4
 Pop
loop:
 Push r:4, r:3, "length"
 GetMember
 Less2
 Not
 If done
 Push 0, "Error"
 NewObject
 PushDuplicate
 Push "name", r:3, r:4
 GetMember
 SetMember
 Push "message", r:3, r:4
 GetMember
 SetMember
 Push r:4
 Increment
 StoreRegister 4
 Pop
 Jump loop
done:
}
SetVariable
Push "Error"
StoreRegister 0
Pop
Push "Error"
GetVariable
Push "prototype"
GetMember
PushDuplicate
PushDuplicate
Push "message", r:0
SetMember
Push "name", r:0
SetMember
Push "toString"
DefineFunction2 regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {
 Push r:1, "message"
 GetMember
 Return
}
SetMember

; flash.geom.Rectangle
Push "flash"
GetVariable
Push "geom"
GetMember
Push "Rectangle"
DefineFunction2 regs=7 flags=PreloadThis|PreloadArguments|SuppressSuper (r:3 x, r:4 y, r:5 width, r:6 height) {
 Push r:2, "length"
 GetMember
 Push 0
 StrictEquals
 Not
 If given
 Push 0, r:1, "setEmpty"
 CallMethod
 Pop
 Jump end
given:
 Push r:1, "x", r:3
 SetMember
 Push r:1, "y", r:4
 SetMember
 Push r:1, "width", r:5
 SetMember
 Push r:1, "height", r:6
 SetMember
end:
}
SetMember
Push "o", "flash"
GetVariable
Push "geom"
GetMember
Push "Rectangle"
GetMember
Push "prototype"
GetMember
DefineLocal
Push "o"
GetVariable
Push "clone"
DefineFunction2 regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {
 Push r:1, "height"
 GetMember
 Push r:1, "width"
 GetMember
 Push r:1, "y"
 GetMember
 Push r:1, "x"
 GetMember
 Push 4, "flash"
 GetVariable
 Push "geom"
 GetMember
 Push "Rectangle"
 NewMethod
 Return
}
SetMember
Push "o"
GetVariable
Push "setEmpty"
DefineFunction2 regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {
 Push r:1, "height", 0
 SetMember
 Push r:1, "width", 0
 SetMember
 Push r:1, "y", 0
 SetMember
 Push r:1, "x", 0
 SetMember
}
SetMember
Push "o"
GetVariable
Push "isEmpty"
DefineFunction2 regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {
 Push r:1, "width"
 GetMember
 Push 0
 Greater
 Not
 PushDuplicate
 If end
 Pop
 Push r:1, "height"
 GetMember
 Push 0
 Greater
 Not
end:
 Return
}
SetMember
; left
DefineFunction2 regs=3 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 v) {
 Push r:1, "width", r:1, "width"
 GetMember
 Push r:1, "x"
 GetMember
 Push r:2
 Subtract
 Add2
 SetMember
 Push r:1, "x", r:2
 SetMember
}
DefineFunction2 regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {
 Push r:1, "x"
 GetMember
 Return
}
Push "left", 3, "o"
GetVariable
Push "addProperty"
CallMethod
Pop
; right
DefineFunction2 regs=3 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 v) {
 Push r:1, "width", r:2, r:1, "x"
 GetMember
 Subtract
 SetMember
}
DefineFunction2 regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {
 Push r:1, "x"
 GetMember
 Push r:1, "width"
 GetMember
 Add2
 Return
}
Push "right", 3, "o"
GetVariable
Push "addProperty"
CallMethod
Pop
; top
DefineFunction2 regs=3 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 v) {
 Push r:1, "height", r:1, "height"
 GetMember
 Push r:1, "y"
 GetMember
 Push r:2
 Subtract
 Add2
 SetMember
 Push r:1, "y", r:2
 SetMember
}
DefineFunction2 regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {
 Push r:1, "y"
 GetMember
 Return
}
Push "top", 3, "o"
GetVariable
Push "addProperty"
CallMethod
Pop
; bottom
DefineFunction2 regs=3 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 v) {
 Push r:1, "height", r:2, r:1, "y"
 GetMember
 Subtract
 SetMember
}
DefineFunction2 regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {
 Push r:1, "y"
 GetMember
 Push r:1, "height"
 GetMember
 Add2
 Return
}
Push "bottom", 3, "o"
GetVariable
Push "addProperty"
CallMethod
Pop
; topLeft
DefineFunction2 regs=3 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 p) {
 Push r:1, "width", r:1, "width"
 GetMember
 Push r:1, "x"
 GetMember
 Push r:2, "x"
 GetMember
 Subtract
 Add2
 SetMember
 Push r:1, "height", r:1, "height"
 GetMember
 Push r:1, "y"
 GetMember
 Push r:2, "y"
 GetMember
 Subtract
 Add2
 SetMember
 Push r:1, "x", r:2, "x"
 GetMember
 SetMember
 Push r:1, "y", r:2, "y"
 GetMember
 SetMember
}
DefineFunction2 regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {
 Push r:1, "y"
 GetMember
 Push r:1, "x"
 GetMember
 Push 2, "flash"
 GetVariable
 Push "geom"
 GetMember
 Push "Point"
 NewMethod
 Return
}
Push "topLeft", 3, "o"
GetVariable
Push "addProperty"
CallMethod
Pop
; bottomRight
DefineFunction2 regs=3 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 p) {
 Push r:1, "width", r:2, "x"
 GetMember
 Push r:1, "x"
 GetMember
 Subtract
 SetMember
 Push r:1, "height", r:2, "y"
 GetMember
 Push r:1, "y"
 GetMember
 Subtract
 SetMember
}
DefineFunction2 regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {
 Push r:1, "y"
 GetMember
 Push r:1, "height"
 GetMember
 Add2
 Push r:1, "x"
 GetMember
 Push r:1, "width"
 GetMember
 Add2
 Push 2, "flash"
 GetVariable
 Push "geom"
 GetMember
 Push "Point"
 NewMethod
 Return
}
Push "bottomRight", 3, "o"
GetVariable
Push "addProperty"
CallMethod
Pop
; size
DefineFunction2 regs=3 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 p) {
 Push r:1, "width", r:2, "x"
 GetMember
 SetMember
 Push r:1, "height", r:2, "y"
 GetMember
 SetMember
}
DefineFunction2 regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {
 Push r:1, "height"
 GetMember
 Push r:1, "width"
 GetMember
 Push 2, "flash"
 GetVariable
 Push "geom"
 GetMember
 Push "Point"
 NewMethod
 Return
}
Push "size", 3, "o"
GetVariable
Push "addProperty"
CallMethod
Pop
Push "o"
GetVariable
Push "inflate"
DefineFunction2 regs=4 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 dx, r:3 dy) {
 Push r:1, "x", r:1, "x"
 GetMember
 Push r:2
 Subtract
 SetMember
 Push r:1, "width", r:1, "width"
 GetMember
 Push 2, r:2
 Multiply
 Add2
 SetMember
 Push r:1, "y", r:1, "y"
 GetMember
 Push r:3
 Subtract
 SetMember
 Push r:1, "height", r:1, "height"
 GetMember
 Push 2, r:3
 Multiply
 Add2
 SetMember
}
SetMember
Push "o"
GetVariable
Push "inflatePoint"
DefineFunction2 regs=3 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 pt) {
 Push r:1, "x", r:1, "x"
 GetMember
 Push r:2, "x"
 GetMember
 Subtract
 SetMember
 Push r:1, "width", r:1, "width"
 GetMember
 Push 2, r:2, "x"
 GetMember
 Multiply
 Add2
 SetMember
 Push r:1, "y", r:1, "y"
 GetMember
 Push r:2, "y"
 GetMember
 Subtract
 SetMember
 Push r:1, "height", r:1, "height"
 GetMember
 Push 2, r:2, "y"
 GetMember
 Multiply
 Add2
 SetMember
}
SetMember
Push "o"
GetVariable
Push "offset"
DefineFunction2 regs=4 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 dx, r:3 dy) {
 Push r:1, "x", r:1, "x"
 GetMember
 Push r:2
 Add2
 SetMember
 Push r:1, "y", r:1, "y"
 GetMember
 Push r:3
 Add2
 SetMember
}
SetMember
Push "o"
GetVariable
Push "offsetPoint"
DefineFunction2 regs=3 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 pt) {
 Push r:1, "x", r:1, "x"
 GetMember
 Push r:2, "x"
 GetMember
 Add2
 SetMember
 Push r:1, "y", r:1, "y"
 GetMember
 Push r:2, "y"
 GetMember
 Add2
 SetMember
}
SetMember
Push "o"
GetVariable
Push "contains"
DefineFunction2 regs=4 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 x, r:3 y) {
 Push r:2, r:1, "x"
 GetMember
 Less2
 Not
 PushDuplicate
 Not
 If end
 Pop
 Push r:2, r:1, "x"
 GetMember
 Push r:1, "width"
 GetMember
 Add2
 Less2
 PushDuplicate
 Not
 If end
 Pop
 Push r:3, r:1, "y"
 GetMember
 Less2
 Not
 PushDuplicate
 Not
 If end
 Pop
 Push r:3, r:1, "y"
 GetMember
 Push r:1, "height"
 GetMember
 Add2
 Less2
end:
 Return
}
SetMember
Push "o"
GetVariable
Push "containsPoint"
DefineFunction2 regs=3 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 pt) {
 Push r:2, "x"
 GetMember
 Push r:1, "x"
 GetMember
 Less2
 Not
 PushDuplicate
 Not
 If end
 Pop
 Push r:2, "x"
 GetMember
 Push r:1, "x"
 GetMember
 Push r:1, "width"
 GetMember
 Add2
 Less2
 PushDuplicate
 Not
 If end
 Pop
 Push r:2, "y"
 GetMember
 Push r:1, "y"
 GetMember
 Less2
 Not
 PushDuplicate
 Not
 If end
 Pop
 Push r:2, "y"
 GetMember
 Push r:1, "y"
 GetMember
 Push r:1, "height"
 GetMember
 Add2
 Less2
end:
 Return
}
SetMember
Push "o"
GetVariable
Push "containsRectangle"
DefineFunction2 regs=7 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 rect) {
 Push r:2, "x"
 GetMember
 Push r:2, "width"
 GetMember
 Add2
 StoreRegister 3
 Pop
 Push r:2, "y"
 GetMember
 Push r:2, "height"
 GetMember
 Add2
 StoreRegister 4
 Pop
 Push r:1, "x"
 GetMember
 Push r:1, "width"
 GetMember
 Add2
 StoreRegister 5
 Pop
 Push r:1, "y"
 GetMember
 Push r:1, "height"
 GetMember
 Add2
 StoreRegister 6
 Pop
 Push r:2, "x"
 GetMember
 Push r:1, "x"
 GetMember
 Less2
 Not
 PushDuplicate
 Not
 If end
 Pop
 Push r:2, "x"
 GetMember
 Push r:5
 Less2
 PushDuplicate
 Not
 If end
 Pop
 Push r:2, "y"
 GetMember
 Push r:1, "y"
 GetMember
 Less2
 Not
 PushDuplicate
 Not
 If end
 Pop
 Push r:2, "y"
 GetMember
 Push r:6
 Less2
 PushDuplicate
 Not
 If end
 Pop
 Push r:3, r:1, "x"
 GetMember
 Greater
 PushDuplicate
 Not
 If end
 Pop
 Push r:3, r:5
 Greater
 Not
 PushDuplicate
 Not
 If end
 Pop
 Push r:4, r:1, "y"
 GetMember
 Greater
 PushDuplicate
 Not
 If end
 Pop
 Push r:4, r:6
 Greater
 Not
end:
 Return
}
SetMember
Push "o"
GetVariable
Push "intersection"
DefineFunction2 regs=4 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 toIntersect) {
 Push 0, "flash"
 GetVariable
 Push "geom"
 GetMember
 Push "Rectangle"
 NewMethod
 StoreRegister 3
 Pop
 Push 0, r:1, "isEmpty"
 CallMethod
 PushDuplicate
 If either
 Pop
 Push 0, r:2, "isEmpty"
 CallMethod
either:
 Not
 If overlap
 Push 0, r:3, "setEmpty"
 CallMethod
 Pop
 Push r:3
 Return
overlap:
 Push r:3, "x", r:2, "x"
 GetMember
 Push r:1, "x"
 GetMember
 Push 2, "Math"
 GetVariable
 Push "max"
 CallMethod
 SetMember
 Push r:3, "y", r:2, "y"
 GetMember
 Push r:1, "y"
 GetMember
 Push 2, "Math"
 GetVariable
 Push "max"
 CallMethod
 SetMember
 Push r:3, "width", r:2, "x"
 GetMember
 Push r:2, "width"
 GetMember
 Add2
 Push r:1, "x"
 GetMember
 Push r:1, "width"
 GetMember
 Add2
 Push 2, "Math"
 GetVariable
 Push "min"
 CallMethod
 Push r:3, "x"
 GetMember
 Subtract
 SetMember
 Push r:3, "height", r:2, "y"
 GetMember
 Push r:2, "height"
 GetMember
 Add2
 Push r:1, "y"
 GetMember
 Push r:1, "height"
 GetMember
 Add2
 Push 2, "Math"
 GetVariable
 Push "min"
 CallMethod
 Push r:3, "y"
 GetMember
 Subtract
 SetMember
 Push r:3, "width"
 GetMember
 Push 0
 Greater
 Not
 If empty
 Push r:3, "height"
 GetMember
 Push 0
 Greater
 Not
 If empty
 Push r:3
 Return
empty:
 Push 0, r:3, "setEmpty"
 CallMethod
 Pop
 Push r:3
 Return
}
SetMember
Push "o"
GetVariable
Push "intersects"
DefineFunction2 regs=3 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 toIntersect) {
 Push 0, r:2, 1, r:1, "intersection"
 CallMethod
 Push "isEmpty"
 CallMethod
 Not
 Return
}
SetMember
Push "o"
GetVariable
Push "union"
DefineFunction2 regs=4 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 toUnion) {
 Push 0, r:1, "isEmpty"
 CallMethod
 Not
 If this_full
 Push 0, r:2, "clone"
 CallMethod
 Return
this_full:
 Push 0, r:2, "isEmpty"
 CallMethod
 Not
 If both_full
 Push 0, r:1, "clone"
 CallMethod
 Return
both_full:
 Push 0, "flash"
 GetVariable
 Push "geom"
 GetMember
 Push "Rectangle"
 NewMethod
 StoreRegister 3
 Pop
 Push r:3, "x", r:2, "x"
 GetMember
 Push r:1, "x"
 GetMember
 Push 2, "Math"
 GetVariable
 Push "min"
 CallMethod
 SetMember
 Push r:3, "y", r:2, "y"
 GetMember
 Push r:1, "y"
 GetMember
 Push 2, "Math"
 GetVariable
 Push "min"
 CallMethod
 SetMember
 Push r:3, "width", r:2, "x"
 GetMember
 Push r:2, "width"
 GetMember
 Add2
 Push r:1, "x"
 GetMember
 Push r:1, "width"
 GetMember
 Add2
 Push 2, "Math"
 GetVariable
 Push "max"
 CallMethod
 Push r:3, "x"
 GetMember
 Subtract
 SetMember
 Push r:3, "height", r:2, "y"
 GetMember
 Push r:2, "height"
 GetMember
 Add2
 Push r:1, "y"
 GetMember
 Push r:1, "height"
 GetMember
 Add2
 Push 2, "Math"
 GetVariable
 Push "max"
 CallMethod
 Push r:3, "y"
 GetMember
 Subtract
 SetMember
 Push r:3
 Return
}
SetMember
Push "o"
GetVariable
Push "equals"
DefineFunction2 regs=3 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 toCompare) {
 Push r:2, "flash"
 GetVariable
 Push "geom"
 GetMember
 Push "Rectangle"
 GetMember
 InstanceOf
 PushDuplicate
 Not
 If end
 Pop
 Push r:2, "x"
 GetMember
 Push r:1, "x"
 GetMember
 Equals2
 PushDuplicate
 Not
 If end
 Pop
 Push r:2, "y"
 GetMember
 Push r:1, "y"
 GetMember
 Equals2
 PushDuplicate
 Not
 If end
 Pop
 Push r:2, "width"
 GetMember
 Push r:1, "width"
 GetMember
 Equals2
 PushDuplicate
 Not
 If end
 Pop
 Push r:2, "height"
 GetMember
 Push r:1, "height"
 GetMember
 Equals2
end:
 Return
}
SetMember
Push "o"
GetVariable
Push "toString"
DefineFunction2 regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {
 Push "(x=", r:1, "x"
 GetMember
 Add2
 Push ", y="
 Add2
 Push r:1, "y"
 GetMember
 Add2
 Push ", w="
 Add2
 Push r:1, "width"
 GetMember
 Add2
 Push ", h="
 Add2
 Push r:1, "height"
 GetMember
 Add2
 Push ")"
 Add2
 Return
}
SetMember

; flash.geom.Point
Push "flash"
GetVariable
Push "geom"
GetMember
Push "Point"
DefineFunction2 regs=5 flags=PreloadThis|PreloadArguments|SuppressSuper (r:3 x, r:4 y) {
 Push r:2, "length"
 GetMember
 Push 0
 StrictEquals
 Not
 If given
 Push r:1, "y", 0
 SetMember
 Push r:1, "x", 0
 SetMember
 Jump end
given:
 Push r:1, "x", r:3
 SetMember
 Push r:1, "y", r:4
 SetMember
end:
}
SetMember
Push "o", "flash"
GetVariable
Push "geom"
GetMember
Push "Point"
GetMember
DefineLocal
Push "o"
GetVariable
Push "distance"
DefineFunction2 regs=3 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 pt1, r:2 pt2) {
 Push r:2, 1, r:1, "subtract"
 CallMethod
 Push "length"
 GetMember
 Return
}
SetMember
Push "o"
GetVariable
Push "polar"
DefineFunction2 regs=3 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 len, r:2 angle) {
 Push r:1, r:2, 1, "Math"
 GetVariable
 Push "sin"
 CallMethod
 Multiply
 Push r:1, r:2, 1, "Math"
 GetVariable
 Push "cos"
 CallMethod
 Multiply
 Push 2, "flash"
 GetVariable
 Push "geom"
 GetMember
 Push "Point"
 NewMethod
 Return
}
SetMember
Push "o"
GetVariable
Push "interpolate"
DefineFunction2 regs=4 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 pt1, r:2 pt2, r:3 f) {
 Push r:2, "y"
 GetMember
 Push r:1, "y"
 GetMember
 Push r:2, "y"
 GetMember
 Subtract
 Push r:3
 Multiply
 Add2
 Push r:2, "x"
 GetMember
 Push r:1, "x"
 GetMember
 Push r:2, "x"
 GetMember
 Subtract
 Push r:3
 Multiply
 Add2
 Push 2, "flash"
 GetVariable
 Push "geom"
 GetMember
 Push "Point"
 NewMethod
 Return
}
SetMember
Push "o", "flash"
GetVariable
Push "geom"
GetMember
Push "Point"
GetMember
Push "prototype"
GetMember
SetVariable
DefineFunction2 regs=1 flags=SuppressThis|SuppressArguments|SuppressSuper () {
}
DefineFunction2 regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {
 Push r:1, "x"
 GetMember
 Push r:1, "x"
 GetMember
 Multiply
 Push r:1, "y"
 GetMember
 Push r:1, "y"
 GetMember
 Multiply
 Add2
 Push 1, "Math"
 GetVariable
 Push "sqrt"
 CallMethod
 Return
}
Push "length", 3, "o"
GetVariable
Push "addProperty"
CallMethod
Pop
Push "o"
GetVariable
Push "clone"
DefineFunction2 regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {
 Push r:1, "y"
 GetMember
 Push r:1, "x"
 GetMember
 Push 2, "flash"
 GetVariable
 Push "geom"
 GetMember
 Push "Point"
 NewMethod
 Return
}
SetMember
Push "o"
GetVariable
Push "offset"
DefineFunction2 regs=4 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 dx, r:3 dy) {
 Push r:1, "x", r:1, "x"
 GetMember
 Push r:2
 Add2
 SetMember
 Push r:1, "y", r:1, "y"
 GetMember
 Push r:3
 Add2
 SetMember
}
SetMember
Push "o"
GetVariable
Push "equals"
DefineFunction2 regs=3 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 toCompare) {
 Push r:2, "flash"
 GetVariable
 Push "geom"
 GetMember
 Push "Point"
 GetMember
 InstanceOf
 PushDuplicate
 Not
 If end
 Pop
 Push r:2, "x"
 GetMember
 Push r:1, "x"
 GetMember
 Equals2
 PushDuplicate
 Not
 If end
 Pop
 Push r:2, "y"
 GetMember
 Push r:1, "y"
 GetMember
 Equals2
end:
 Return
}
SetMember
Push "o"
GetVariable
Push "subtract"
DefineFunction2 regs=3 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 v) {
 Push r:1, "y"
 GetMember
 Push r:2, "y"
 GetMember
 Subtract
 Push r:1, "x"
 GetMember
 Push r:2, "x"
 GetMember
 Subtract
 Push 2, "flash"
 GetVariable
 Push "geom"
 GetMember
 Push "Point"
 NewMethod
 Return
}
SetMember
Push "o"
GetVariable
Push "add"
DefineFunction2 regs=3 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 v) {
 Push r:1, "y"
 GetMember
 Push r:2, "y"
 GetMember
 Add2
 Push r:1, "x"
 GetMember
 Push r:2, "x"
 GetMember
 Add2
 Push 2, "flash"
 GetVariable
 Push "geom"
 GetMember
 Push "Point"
 NewMethod
 Return
}
SetMember
Push "o"
GetVariable
Push "normalize"
DefineFunction2 regs=4 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 length) {
 Push r:1, "length"
 GetMember
 StoreRegister 3
 Push 0
 Greater
 Not
 If end
 Push r:1, "x", r:1, "x"
 GetMember
 Push r:2, r:3
 Divide
 Multiply
 SetMember
 Push r:1, "y", r:1, "y"
 GetMember
 Push r:2, r:3
 Divide
 Multiply
 SetMember
end:
}
SetMember
Push "o"
GetVariable
Push "toString"
DefineFunction2 regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {
 Push "(x=", r:1, "x"
 GetMember
 Add2
 Push ", y="
 Add2
 Push r:1, "y"
 GetMember
 Add2
 Push ")"
 Add2
 Return
}
SetMember

; flash.geom.Matrix
Push "flash"
GetVariable
Push "geom"
GetMember
Push "Matrix"
DefineFunction2 regs=9 flags=PreloadThis|PreloadArguments|SuppressSuper (r:3 a, r:4 b, r:5 c, r:6 d, r:7 tx, r:8 ty) {
 Push r:2, "length"
 GetMember
 Push 0
 StrictEquals
 Not
 If given
 Push 0, r:1, "identity"
 CallMethod
 Pop
 Jump end
given:
 Push r:1, "a", r:3
 SetMember
 Push r:1, "b", r:4
 SetMember
 Push r:1, "c", r:5
 SetMember
 Push r:1, "d", r:6
 SetMember
 Push r:1, "tx", r:7
 SetMember
 Push r:1, "ty", r:8
 SetMember
end:
}
SetMember
Push "o", "flash"
GetVariable
Push "geom"
GetMember
Push "Matrix"
GetMember
Push "prototype"
GetMember
SetVariable
Push "o"
GetVariable
Push "concat"
DefineFunction2 regs=9 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 m) {
 Push r:1, "a"
 GetMember
 Push r:2, "a"
 GetMember
 Multiply
 StoreRegister 3
 Pop
 Push r:1, "d"
 GetMember
 Push r:2, "d"
 GetMember
 Multiply
 StoreRegister 6
 Pop
 Push 0
 StoreRegister 4
 StoreRegister 5
 Pop
 Push r:1, "tx"
 GetMember
 Push r:2, "a"
 GetMember
 Multiply
 Push r:2, "tx"
 GetMember
 Add2
 StoreRegister 7
 Pop
 Push r:1, "ty"
 GetMember
 Push r:2, "d"
 GetMember
 Multiply
 Push r:2, "ty"
 GetMember
 Add2
 StoreRegister 8
 Pop
 Push r:1, "b"
 GetMember
 Push 0
 Equals2
 Not
 If skewed
 Push r:1, "c"
 GetMember
 Push 0
 Equals2
 Not
 If skewed
 Push r:2, "b"
 GetMember
 Push 0
 Equals2
 Not
 If skewed
 Push r:2, "c"
 GetMember
 Push 0
 Equals2
 Not
 If skewed
 Jump store
skewed:
 Push r:3, r:1, "b"
 GetMember
 Push r:2, "c"
 GetMember
 Multiply
 Add2
 StoreRegister 3
 Pop
 Push r:6, r:1, "c"
 GetMember
 Push r:2, "b"
 GetMember
 Multiply
 Add2
 StoreRegister 6
 Pop
 Push r:4, r:1, "a"
 GetMember
 Push r:2, "b"
 GetMember
 Multiply
 Push r:1, "b"
 GetMember
 Push r:2, "d"
 GetMember
 Multiply
 Add2
 Add2
 StoreRegister 4
 Pop
 Push r:5, r:1, "c"
 GetMember
 Push r:2, "a"
 GetMember
 Multiply
 Push r:1, "d"
 GetMember
 Push r:2, "c"
 GetMember
 Multiply
 Add2
 Add2
 StoreRegister 5
 Pop
 Push r:7, r:1, "ty"
 GetMember
 Push r:2, "c"
 GetMember
 Multiply
 Add2
 StoreRegister 7
 Pop
 Push r:8, r:1, "tx"
 GetMember
 Push r:2, "b"
 GetMember
 Multiply
 Add2
 StoreRegister 8
 Pop
store:
 Push r:1, "a", r:3
 SetMember
 Push r:1, "b", r:4
 SetMember
 Push r:1, "c", r:5
 SetMember
 Push r:1, "d", r:6
 SetMember
 Push r:1, "tx", r:7
 SetMember
 Push r:1, "ty", r:8
 SetMember
}
SetMember
Push "o"
GetVariable
Push "invert"
DefineFunction2 regs=5 flags=PreloadThis|SuppressArguments|SuppressSuper () {
 Push r:1, "b"
 GetMember
 Push 0
 Equals2
 Not
 If skewed
 Push r:1, "c"
 GetMember
 Push 0
 Equals2
 Not
 If skewed
 Push r:1, "a", 1, r:1, "a"
 GetMember
 Divide
 SetMember
 Push r:1, "d", 1, r:1, "d"
 GetMember
 Divide
 SetMember
 Push r:1, "c", 0
 SetMember
 Push r:1, "b", 0
 SetMember
 Push r:1, "tx", 0, r:1, "a"
 GetMember
 Push r:1, "tx"
 GetMember
 Multiply
 Subtract
 SetMember
 Push r:1, "ty", 0, r:1, "d"
 GetMember
 Push r:1, "ty"
 GetMember
 Multiply
 Subtract
 SetMember
 Return
skewed:
 Push r:1, "a"
 GetMember
 Push r:1, "d"
 GetMember
 Multiply
 Push r:1, "b"
 GetMember
 Push r:1, "c"
 GetMember
 Multiply
 Subtract
 StoreRegister 2
 Push 0
 StrictEquals
 Not
 If invertible
 Push 0, r:1, "identity"
 CallMethod
 Pop
 Return
invertible:
 Push 1, r:2
 Divide
 StoreRegister 3
 Pop
 Push r:1, "a"
 GetMember
 StoreRegister 4
 Pop
 Push r:1, "a", r:1, "d"
 GetMember
 Push r:3
 Multiply
 SetMember
 Push r:1, "b", 0, r:1, "b"
 GetMember
 Subtract
 Push r:3
 Multiply
 SetMember
 Push r:1, "c", 0, r:1, "c"
 GetMember
 Subtract
 Push r:3
 Multiply
 SetMember
 Push r:1, "d", r:4, r:3
 Multiply
 SetMember
 Push r:1, "ty"
 GetMember
 Push r:1, "tx"
 GetMember
 Push 2, "flash"
 GetVariable
 Push "geom"
 GetMember
 Push "Point"
 NewMethod
 Push 1, r:1, "deltaTransformPoint"
 CallMethod
 StoreRegister 2
 Pop
 Push r:1, "tx", 0, r:2, "x"
 GetMember
 Subtract
 SetMember
 Push r:1, "ty", 0, r:2, "y"
 GetMember
 Subtract
 SetMember
}
SetMember
Push "o"
GetVariable
Push "createBox"
DefineFunction2 regs=8 flags=PreloadThis|PreloadArguments|SuppressSuper (r:3 scaleX, r:4 scaleY, r:5 rotation, r:6 tx, r:7 ty) {
 Push r:2, "length"
 GetMember
 Push 4
 Less2
 Not
 If has_tx
 Push 0
 StoreRegister 6
 Pop
has_tx:
 Push r:2, "length"
 GetMember
 Push 5
 Less2
 Not
 If has_ty
 Push 0
 StoreRegister 7
 Pop
has_ty:
 Push 0, r:1, "identity"
 CallMethod
 Pop
 Push r:5, 1, r:1, "rotate"
 CallMethod
 Pop
 Push r:4, r:3, 2, r:1, "scale"
 CallMethod
 Pop
 Push r:1, "tx", r:6
 SetMember
 Push r:1, "ty", r:7
 SetMember
}
SetMember
Push "o"
GetVariable
Push "createGradientBox"
DefineFunction2 regs=8 flags=PreloadThis|PreloadArguments|SuppressSuper (r:3 width, r:4 height, r:5 rotation, r:6 tx, r:7 ty) {
 Push r:2, "length"
 GetMember
 Push 3
 Less2
 Not
 If has_rotation
 Push 0
 StoreRegister 5
 Pop
has_rotation:
 Push r:2, "length"
 GetMember
 Push 4
 Less2
 Not
 If has_tx
 Push 0
 StoreRegister 6
 Pop
has_tx:
 Push r:2, "length"
 GetMember
 Push 5
 Less2
 Not
 If has_ty
 Push 0
 StoreRegister 7
 Pop
has_ty:
 Push r:7, r:4, 2
 Divide
 Add2
 Push r:6, r:3, 2
 Divide
 Add2
 Push r:5, r:4, 1638.4
 Divide
 Push r:3, 1638.4
 Divide
 Push 5, r:1, "createBox"
 CallMethod
 Pop
}
SetMember
Push "o"
GetVariable
Push "clone"
DefineFunction2 regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {
 Push r:1, "ty"
 GetMember
 Push r:1, "tx"
 GetMember
 Push r:1, "d"
 GetMember
 Push r:1, "c"
 GetMember
 Push r:1, "b"
 GetMember
 Push r:1, "a"
 GetMember
 Push 6, "flash"
 GetVariable
 Push "geom"
 GetMember
 Push "Matrix"
 NewMethod
 Return
}
SetMember
Push "o"
GetVariable
Push "identity"
DefineFunction2 regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {
 Push r:1, "d", 1
 SetMember
 Push r:1, "a", 1
 SetMember
 Push r:1, "c", 0
 SetMember
 Push r:1, "b", 0
 SetMember
 Push r:1, "ty", 0
 SetMember
 Push r:1, "tx", 0
 SetMember
}
SetMember
Push "o"
GetVariable
Push "rotate"
DefineFunction2 regs=5 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 angle) {
 Push r:2, 1, "Math"
 GetVariable
 Push "cos"
 CallMethod
 StoreRegister 3
 Pop
 Push r:2, 1, "Math"
 GetVariable
 Push "sin"
 CallMethod
 StoreRegister 4
 Pop
 Push 0, 0, r:3, 0, r:4
 Subtract
 Push r:4, r:3, 6, "flash"
 GetVariable
 Push "geom"
 GetMember
 Push "Matrix"
 NewMethod
 Push 1, r:1, "concat"
 CallMethod
 Pop
}
SetMember
Push "o"
GetVariable
Push "translate"
DefineFunction2 regs=4 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 tx, r:3 ty) {
 Push r:1, "tx", r:1, "tx"
 GetMember
 Push r:2
 Add2
 SetMember
 Push r:1, "ty", r:1, "ty"
 GetMember
 Push r:3
 Add2
 SetMember
}
SetMember
Push "o"
GetVariable
Push "scale"
DefineFunction2 regs=4 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 sx, r:3 sy) {
 Push 0, 0, r:3, 0, 0, r:2, 6, "flash"
 GetVariable
 Push "geom"
 GetMember
 Push "Matrix"
 NewMethod
 Push 1, r:1, "concat"
 CallMethod
 Pop
}
SetMember
Push "o"
GetVariable
Push "deltaTransformPoint"
DefineFunction2 regs=3 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 pt) {
 Push r:1, "d"
 GetMember
 Push r:2, "y"
 GetMember
 Multiply
 Push r:1, "b"
 GetMember
 Push r:2, "x"
 GetMember
 Multiply
 Add2
 Push r:1, "a"
 GetMember
 Push r:2, "x"
 GetMember
 Multiply
 Push r:1, "c"
 GetMember
 Push r:2, "y"
 GetMember
 Multiply
 Add2
 Push 2, "flash"
 GetVariable
 Push "geom"
 GetMember
 Push "Point"
 NewMethod
 Return
}
SetMember
Push "o"
GetVariable
Push "transformPoint"
DefineFunction2 regs=3 flags=PreloadThis|SuppressArguments|SuppressSuper (r:2 pt) {
 Push r:1, "d"
 GetMember
 Push r:2, "y"
 GetMember
 Multiply
 Push r:1, "b"
 GetMember
 Push r:2, "x"
 GetMember
 Multiply
 Add2
 Push r:1, "ty"
 GetMember
 Add2
 Push r:1, "a"
 GetMember
 Push r:2, "x"
 GetMember
 Multiply
 Push r:1, "c"
 GetMember
 Push r:2, "y"
 GetMember
 Multiply
 Add2
 Push r:1, "tx"
 GetMember
 Add2
 Push 2, "flash"
 GetVariable
 Push "geom"
 GetMember
 Push "Point"
 NewMethod
 Return
}
SetMember
Push "o"
GetVariable
Push "toString"
DefineFunction2 regs=2 flags=PreloadThis|SuppressArguments|SuppressSuper () {
 Push "(a=", r:1, "a"
 GetMember
 Add2
 Push ", b="
 Add2
 Push r:1, "b"
 GetMember
 Add2
 Push ", c="
 Add2
 Push r:1, "c"
 GetMember
 Add2
 Push ", d="
 Add2
 Push r:1, "d"
 GetMember
 Add2
 Push ", tx="
 Add2
 Push r:1, "tx"
 GetMember
 Add2
 Push ", ty="
 Add2
 Push r:1, "ty"
 GetMember
 Add2
 Push ")"
 Add2
 Return
}
SetMember

; the ActionScript half of flash.external.ExternalInterface
Push "o", "flash"
GetVariable
Push "external"
GetMember
Push "ExternalInterface"
GetMember
SetVariable
Push "o"
GetVariable
Push "_callIn"
DefineFunction2 regs=1 flags=SuppressThis|SuppressArguments|SuppressSuper () {
}
SetMember
Push "o"
GetVariable
Push "_arrayToJS"
DefineFunction2 regs=1 flags=SuppressThis|SuppressArguments|SuppressSuper () {
}
SetMember
Push "o"
GetVariable
Push "_objectToJS"
DefineFunction2 regs=1 flags=SuppressThis|SuppressArguments|SuppressSuper () {
}
SetMember
Push "o"
GetVariable
Push "_toJS"
DefineFunction2 regs=1 flags=SuppressThis|SuppressArguments|SuppressSuper () {
}
SetMember
Push "o"
GetVariable
Push "_objectToAS"
DefineFunction2 regs=1 flags=SuppressThis|SuppressArguments|SuppressSuper () {
 Push 0, "Object"
 NewObject
 Return
}
SetMember
Push "o"
GetVariable
Push "_arrayToAS"
DefineFunction2 regs=1 flags=SuppressThis|SuppressArguments|SuppressSuper () {
 Push 0, "Array"
 NewObject
 Return
}
SetMember
Push "o"
GetVariable
Push "_argumentsToAS"
DefineFunction2 regs=1 flags=SuppressThis|SuppressArguments|SuppressSuper () {
 Push 0, "Array"
 NewObject
 Return
}
SetMember
Push "o"
GetVariable
Push "_toXML"
DefineFunction2 regs=2 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 value) {
 Push r:1, undefined
 StrictEquals
 Not
 If not_undefined
 Push "<undefined/>"
 Return
not_undefined:
 Push r:1, null
 Equals2
 Not
 If not_null
 Push "<null/>"
 Return
not_null:
 Push r:1, true
 StrictEquals
 Not
 If not_true
 Push "<true/>"
 Return
not_true:
 Push r:1, false
 StrictEquals
 Not
 If not_false
 Push "<false/>"
 Return
not_false:
 Push r:1
 TypeOf
 Push "number"
 Equals2
 Not
 If not_number
 Push "<number>", r:1
 Add2
 Push "</number>"
 Add2
 Return
not_number:
 Push r:1
 TypeOf
 Push "string"
 Equals2
 Not
 If not_string
 Push "<string>", r:1, 1, "flash"
 GetVariable
 Push "external"
 GetMember
 Push "ExternalInterface"
 GetMember
 Push "_escapeXML"
 CallMethod
 Add2
 Push "</string>"
 Add2
 Return
not_string:
 Push "length", 1, r:1, "hasOwnProperty"
 CallMethod
 Not
 If not_array
 Push r:1, 1, "flash"
 GetVariable
 Push "external"
 GetMember
 Push "ExternalInterface"
 GetMember
 Push "_arrayToXML"
 CallMethod
 Return
not_array:
 Push r:1
 TypeOf
 Push "object"
 Equals2
 Not
 If other
 Push r:1, 1, "flash"
 GetVariable
 Push "external"
 GetMember
 Push "ExternalInterface"
 GetMember
 Push "_objectToXML"
 CallMethod
 Return
other:
 Push "<null/>"
 Return
}
SetMember
Push "o"
GetVariable
Push "_arrayToXML"
DefineFunction2 regs=4 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 array) {
 Push "<array>"
 StoreRegister 2
 Pop
 Push 0
 StoreRegister 3
 Pop
loop:
 Push r:3, r:1, "length"
 GetMember
 Less2
 Not
 If done
 Push r:2, "<property id=\"", r:3
 Add2
 Push "\">"
 Add2
 Push r:1, r:3
 GetMember
 Push 1, "flash"
 GetVariable
 Push "external"
 GetMember
 Push "ExternalInterface"
 GetMember
 Push "_toXML"
 CallMethod
 Add2
 Push "</property>"
 Add2
 Add2
 StoreRegister 2
 Pop
 Push r:3
 Increment
 StoreRegister 3
 Pop
 Jump loop
done:
 Push r:2, "</array>"
 Add2
 Return
}
SetMember
Push "o"
GetVariable
Push "_objectToXML"
DefineFunction2 regs=4 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 object) {
 Push "<object>"
 StoreRegister 2
 Pop
 Push r:1
 Enumerate2
loop:
 StoreRegister 3
 Push null
 Equals2
 If done
 Push r:2, "<property id=\"", r:3
 Add2
 Push "\">"
 Add2
 Push r:1, r:3
 GetMember
 Push 1, "flash"
 GetVariable
 Push "external"
 GetMember
 Push "ExternalInterface"
 GetMember
 Push "_toXML"
 CallMethod
 Add2
 Push "</property>"
 Add2
 Add2
 StoreRegister 2
 Pop
 Jump loop
done:
 Push r:2, "</object>"
 Add2
 Return
}
SetMember
Push "o"
GetVariable
Push "_argumentsToXML"
DefineFunction2 regs=4 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 args) {
 Push "<arguments>"
 StoreRegister 2
 Pop
 Push 1
 StoreRegister 3
 Pop
loop:
 Push r:3, r:1, "length"
 GetMember
 Less2
 Not
 If done
 Push r:2, r:1, r:3
 GetMember
 Push 1, "flash"
 GetVariable
 Push "external"
 GetMember
 Push "ExternalInterface"
 GetMember
 Push "_toXML"
 CallMethod
 Add2
 StoreRegister 2
 Pop
 Push r:3
 Increment
 StoreRegister 3
 Pop
 Jump loop
done:
 Push r:2, "</arguments>"
 Add2
 Return
}
SetMember
Push "o"
GetVariable
Push "_toAS"
DefineFunction2 regs=3 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 node) {
 Push r:1, "nodeName"
 GetMember
 StoreRegister 2
 Pop
 Push r:2, "null"
 StrictEquals
 Not
 If not_null
 Push null
 Return
not_null:
 Push r:2, "true"
 StrictEquals
 Not
 If not_true
 Push true
 Return
not_true:
 Push r:2, "false"
 StrictEquals
 Not
 If not_false
 Push false
 Return
not_false:
 Push r:2, "string"
 StrictEquals
 Not
 If not_string
 Push r:1, "firstChild"
 GetMember
 ToString
 Return
not_string:
 Push r:2, "number"
 StrictEquals
 Not
 If not_number
 Push 0, r:1, "firstChild"
 GetMember
 Push "toString"
 CallMethod
 ToNumber
 Return
not_number:
 Push r:2, "array"
 StrictEquals
 Not
 If not_array
 Push r:1, 1, "flash"
 GetVariable
 Push "external"
 GetMember
 Push "ExternalInterface"
 GetMember
 Push "_arrayToAS"
 CallMethod
 Return
not_array:
 Push r:2, "object"
 StrictEquals
 Not
 If not_object
 Push r:1, 1, "flash"
 GetVariable
 Push "external"
 GetMember
 Push "ExternalInterface"
 GetMember
 Push "_objectToAS"
 CallMethod
 Return
not_object:
 Push r:2, "arguments"
 StrictEquals
 Not
 If other
 Push r:1, 1, "flash"
 GetVariable
 Push "external"
 GetMember
 Push "ExternalInterface"
 GetMember
 Push "_argumentsToAS"
 CallMethod
 Return
other:
 Push undefined
 Return
}
SetMember
Push 4103, null, "o"
GetVariable
Push 3, "ASSetPropFlags"
CallFunction
Pop

; flash only for SWF 8 and above; the scratch variable emptied
Push 4096, "flash", "_global"
GetVariable
Push 3, "ASSetPropFlags"
CallFunction
Pop
Push "o", null
SetVariable

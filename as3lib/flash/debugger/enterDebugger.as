package flash.debugger {
// A player without a debugger attached goes on with the script.
public function enterDebugger():void {}
}

package flash.system {
public native function fscommand(command:String, args:String = ""):void;
}

package {
public native function encodeURI(uri:String = "undefined"):String;
}

package {
public native function encodeURIComponent(uri:String = "undefined"):String;
}

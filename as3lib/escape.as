package {
public native function escape(s:String = "undefined"):String;
}

package flash.xml {
public class XMLNode {
    public static native function _escapeXML(value:String):String;
}
}

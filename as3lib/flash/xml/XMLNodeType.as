package flash.xml {
public final class XMLNodeType {
    public static const ELEMENT_NODE:uint = 1;
    public static const TEXT_NODE:uint = 3;
}
}

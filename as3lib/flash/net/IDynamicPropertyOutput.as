package flash.net {
public interface IDynamicPropertyOutput {
    function writeDynamicProperty(name:String, value:*):void;
}
}

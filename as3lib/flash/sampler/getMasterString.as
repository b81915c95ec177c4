package flash.sampler {
import __pennon__.stub_method;
public function getMasterString(str:String):String {
    stub_method("flash.sampler", "getMasterString");
    return null;
}
}

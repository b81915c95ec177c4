package flash.sampler {
import __pennon__.stub_method;
public function getMemberNames(o:Object, instanceNames:Boolean = false):Object {
    stub_method("flash.sampler", "getMemberNames");
    return null;
}
}

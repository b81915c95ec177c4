package flash.sampler {
import __pennon__.stub_method;
public function isGetterSetter(obj:Object, qname:QName):Boolean {
    stub_method("flash.sampler", "isGetterSetter");
    return false;
}
}

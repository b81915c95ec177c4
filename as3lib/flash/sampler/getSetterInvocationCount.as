package flash.sampler {
import __pennon__.stub_method;
public function getSetterInvocationCount(obj:Object, qname:QName):Number {
    stub_method("flash.sampler", "getSetterInvocationCount");
    return 0;
}
}

package flash.sampler {
import __pennon__.stub_method;
public function getGetterInvocationCount(obj:Object, qname:QName):Number {
    stub_method("flash.sampler", "getGetterInvocationCount");
    return 0;
}
}

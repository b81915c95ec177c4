package flash.sampler {
import __pennon__.stub_method;
public function getSize(o:*):Number {
    stub_method("flash.sampler", "getSize");
    return 0;
}
}

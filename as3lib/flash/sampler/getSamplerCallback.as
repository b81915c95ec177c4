package flash.sampler {
import __pennon__.stub_method;
public function getSamplerCallback():Function {
    stub_method("flash.sampler", "getSamplerCallback");
    return null;
}
}

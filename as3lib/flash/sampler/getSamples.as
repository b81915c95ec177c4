package flash.sampler {
import __pennon__.stub_method;
public function getSamples():Object {
    stub_method("flash.sampler", "getSamples");
    return null;
}
}

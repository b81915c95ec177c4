package flash.sampler {
import __pennon__.stub_method;
public function startSampling():void {
    stub_method("flash.sampler", "startSampling");
}
}

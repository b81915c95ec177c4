package flash.sampler {
import __pennon__.stub_method;
public function pauseSampling():void {
    stub_method("flash.sampler", "pauseSampling");
}
}

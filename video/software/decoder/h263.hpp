/*
 * Puts an H.263 decoding state behind the VideoDecoder interface and declares the boxed error that
 * goes with it. H263State is only forward-declared, so code including this header needs no
 * definition of it; in return the destructor must be defined where that type is complete, because
 * the unique_ptr deletes it there. An error that wraps a core error holds it twice, by value for
 * inner() and boxed for the chain behind source().
 */
#pragma once
// Sorenson H.263 streams through the H.263 decoder, with the optional
// deblocking filter applied to the output only.
#include <cstdint>
#include <memory>
#include <vector>

#include "video/backend.hpp"
#include "video/h263/error.hpp"
#include "video/h263/types.hpp"

namespace h263_decoder::decoder {
class H263State;
}

namespace pennon_video_software::decoder::h263 {

class H263Error final : public pennon_video::BoxedError {
public:
    enum class Kind : std::uint8_t { NoPictureInVideoStream, DecoderError, InvalidPictureType, MissingWidthHeight };
    explicit H263Error(Kind kind) : kind_(kind) {}
    // Fills inner_ and source_ from the same core error. An error made by the plain constructor or
    // by invalid_picture_type leaves source_ empty, so source() returns null for it.
    static H263Error decoder(h263_decoder::error::Error e) {
        H263Error r(Kind::DecoderError);
        r.inner_ = e;
        r.source_ = std::make_shared<Source>(e);
        return r;
    }
    static H263Error invalid_picture_type(h263_decoder::types::PictureTypeCode t) {
        H263Error r(Kind::InvalidPictureType);
        r.picture_type_ = t;
        return r;
    }
    Kind kind() const { return kind_; }
    const h263_decoder::error::Error& inner() const { return inner_; }
    std::string text() const override;
    std::string debug() const override;
    const BoxedError* source() const override { return source_.get(); }

private:
    class Source final : public BoxedError {
    public:
        explicit Source(h263_decoder::error::Error e) : e_(e) {}
        std::string text() const override { return e_.text(); }
        std::string debug() const override { return e_.debug(); }

    private:
        h263_decoder::error::Error e_;
    };
    Kind kind_;
    // Carries a core error only when decoder() made the object, so look at kind() before reading
    // it.
    h263_decoder::error::Error inner_;
    h263_decoder::types::PictureTypeCode picture_type_;
    // Shared, so copies of an error point to one source; the raw pointer from source() lasts as
    // long as the last copy.
    std::shared_ptr<Source> source_;
};

class H263Decoder final : public pennon_video::VideoDecoder {
public:
    explicit H263Decoder(pennon_video::VideoDeblocking deblocking);
    ~H263Decoder() override;
    pennon_video::Result<pennon_video::FrameDependency> preload_frame(const pennon_video::EncodedFrame& frame) override;
    pennon_video::Result<void> decode_frame_dyn(const pennon_video::EncodedFrame& frame,
                                                pennon_video::PictureSink& sink) override;

private:
    std::vector<std::uint8_t> output_;
    std::unique_ptr<h263_decoder::decoder::H263State> state_;
    std::uint8_t deblocking_;
};

}  // namespace pennon_video_software::decoder::h263

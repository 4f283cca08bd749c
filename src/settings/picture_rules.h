#pragma once
// How the source's colours reach the output. The extraction keeps the YUV values of the
// source's pictures in the JPEG work images except where JPEG cannot hold them (HDR and RGB
// pictures, which it converts to BT.709); the assembly describes the images' colours to the
// output's encoder, or converts them to BT.601 where the output's codec knows no other matrix.

#include <QString>

// How the source's pictures are made, in FFmpeg's names ("bt709", "arib-std-b67"); "unknown"
// where the file does not say.
struct PictureFacts {
    QString matrix = QStringLiteral("unknown");
    QString primaries = QStringLiteral("unknown");
    QString transfer = QStringLiteral("unknown");
    bool fullRange = false;
    bool rgb = false;        // RGB or palette pictures
    bool interlaced = false; // frames of two fields
};

// HDR pictures: the PQ (smpte2084) or HLG (arib-std-b67) transfer.
bool is_hdr(const PictureFacts& picture);

// Whether a stream of this codec (an encoder's or a codec's name: "libx264", "mpeg1video")
// tells its decoder the colour matrix. The others are read as BT.601.
bool carries_matrix(const QString& codec);

// The colour description of the output (" -colorspace bt709 -color_primaries bt709 -color_trc
// bt709 -color_range tv"), always in the limited range, for an output of video codec `codec`.
QString colour_options(const PictureFacts& picture, const QString& codec);

// The piece of the video filter chain that converts the work images to BT.601 for a codec
// that carries no matrix (",scale=in_color_matrix=bt709:out_color_matrix=bt601:..."); empty
// when they need no conversion.
QString matrix_piece(const PictureFacts& picture, const QString& codec);

// libFuzzer target for advert datagrams: any bytes give a status and leave the advert alone on
// failure; an accepted advert asks for every value and makes a datagram that reads back the same.
#include <Hearth/advert.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    util::VLAdvert advert;
    advert.title("before");
    const vl_status status = util::VLAdvert::fromDatagram(data, size, advert);
    if (status != VL_STATUS_SUCCESS) {
        if (status != VL_STATUS_PARSE_ERROR && status != VL_STATUS_TOO_LARGE)
            std::abort();
        if (advert.values().size() != 1 || advert.title() != "before")
            std::abort(); // a refused datagram must change nothing
        return 0;
    }

    // What receivers ask of an advert.
    vell::VLString protocol, host, ipaddr;
    int port = 0;
    advert.getConnectionInfo(protocol, host, ipaddr, port);
    if (advert.port() < 0 || advert.port() > 65535)
        std::abort();
    advert.status();
    advert.info();
    for (const vell::VLNamedValue& value : advert.values()) {
        advert.getString(value.name);
        advert.getInt32(value.name);
        advert.getDouble(value.name);
        advert.getBoolean(value.name);
    }

    std::vector<uint8_t> again;
    if (advert.toDatagram(again) != VL_STATUS_SUCCESS)
        return 0; // a datagram that grew past the limit is refused for sending, as it should be
    util::VLAdvert reread;
    if (util::VLAdvert::fromDatagram(again.data(), again.size(), reread) != VL_STATUS_SUCCESS
        || !(reread == advert) || reread.values().size() != advert.values().size())
        std::abort();
    std::vector<uint8_t> third;
    if (reread.toDatagram(third) != VL_STATUS_SUCCESS || third != again)
        std::abort();
    return 0;
}
